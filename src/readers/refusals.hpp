#pragma once
// The texts with which the readers refuse a file, and the advice that goes
// with them: each written once, whichever reader finds the fault.
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrune {

inline constexpr const char* PASSWORD_PROTECTED_MESSAGE =
    "This workbook is password-protected; remove the password in Excel and try again.";

inline constexpr const char* PLAIN_TEXT_MESSAGE =
    "This file is plain text, not an Excel workbook. If it is a CSV file, give it a name "
    "ending in .csv and load it again.";

inline constexpr const char* EMPTY_FILE_MESSAGE =
    "The file is empty, so it is not an Excel workbook.";

inline constexpr const char* OTHER_OFFICE_DOCUMENT_MESSAGE =
    "This file is an Office document but not an Excel workbook (perhaps a Word or PowerPoint "
    "file).";

// "This file is {what}, not an Excel workbook."; `what` as describe_content gives it.
std::string not_a_workbook_message(std::string_view what);

// A workbook whose content breaks its own format. `detail` says what is wrong
// and ends with a full stop; the advice on what to do is added here.
std::string damaged_workbook_message(std::string_view detail);

// A cell of a damaged workbook that refers to shared text `index` ("12" as
// the file gives it), which the workbook lacks.
std::string missing_shared_text_message(std::uint64_t row, std::uint64_t col,
                                        std::string_view index);

// A cell of a damaged workbook that holds an error code Excel does not have.
std::string unknown_error_code_message(std::uint64_t row, std::uint64_t col, unsigned code);

// An .xls workbook the .xls reader cannot take. `problem` is a whole sentence;
// the advice to convert it to .xlsx is added here.
std::string xls_refusal(std::string_view problem);

// "The {holder} holds more than N MB of text, ..." for a table whose text
// passes `max_text_bytes`; `holder` is "sheet" or "file".
std::string too_much_text_message(std::string_view holder, std::uint64_t max_text_bytes);

// "The file has a line of more than N MB, ..." for text whose line passes
// `max_line_bytes`.
std::string line_too_long_message(std::uint64_t max_line_bytes);

// What the user sees when memory runs out while a file is read.
inline constexpr const char* OUT_OF_MEMORY_MESSAGE =
    "There is not enough memory to read this file. Close other programs and try again, or "
    "split the file into smaller parts.";

// What the user sees when reading fails in a way no refusal foresees.
inline constexpr const char* READ_FAULT_MESSAGE =
    "The file could not be read because of a fault in this program. Please report it, with "
    "the file if you can.";

// A table past what this program holds. `problem` is a whole sentence; the
// advice to split the file is added here.
std::string too_large_message(std::string_view problem);

}  // namespace kestrune
