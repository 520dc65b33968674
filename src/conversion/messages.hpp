#pragma once
// The texts both front ends show alike, spelled once.
#include <string_view>

namespace kestrune {

// Put before a reader's refusal when a file cannot be read.
inline constexpr std::string_view READ_FAILURE_PREFIX = "Could not read file:\n";

// Put before the reason when the workbook or a list cannot be saved.
inline constexpr std::string_view SAVE_FAILURE_PREFIX = "Could not save file:\n";

// A choice left empty.
inline constexpr std::string_view SAVE_LOCATION_MISSING = "Please specify a save location.";
inline constexpr std::string_view FACILITY_NAME_MISSING = "Please enter a facility / asset name.";
// Each front end ends these two its own way: the wizard with a full stop,
// the command line naming the option to use.
inline constexpr std::string_view FACILITY_NAMES_MISSING = "All facility entries must have a name";
inline constexpr std::string_view NO_FACILITY_COLUMN =
    "No facility/plant column detected. Enter the facility name that applies to all rows in "
    "this export";

// After the critical fields left unmapped.
inline constexpr std::string_view CRITICAL_FIELDS_NOTE =
    "These are important for the screening engine.";

// Memory ran out while the rows were built, or while the workbook was
// written (the file it would replace is left as it was).
inline constexpr const char* CONVERT_OUT_OF_MEMORY_MESSAGE =
    "There is not enough memory to convert this register. Close other programs and try "
    "again, or split the register into smaller files.";
inline constexpr const char* WRITE_OUT_OF_MEMORY_MESSAGE =
    "There is not enough memory to write the workbook; any file it would replace is "
    "unchanged. Close other programs and try again, or split the register into smaller files.";

// The system would not start even the one thread the work needs.
inline constexpr const char* NO_THREAD_MESSAGE =
    "The system could not start the work: it has no threads to spare. Close other programs "
    "and try again.";

}  // namespace kestrune
