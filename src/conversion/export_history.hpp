#pragma once
// Which master was last written for which register, so that next month's
// export of the same register can say what changed since, unasked.
#include <cstddef>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "conversion/master_compare.hpp"

namespace kestrune {

struct ExportRecord {
    std::time_t written_at = 0;
    std::string master_path;           // the workbook written
    std::vector<std::string> columns;  // the register's columns
    bool operator==(const ExportRecord&) const = default;
};

// The history file in a folder of saved profiles.
inline constexpr const char* EXPORT_HISTORY_FILE = "export-history.json";

// Records `record` in `folder`'s history, in place of an earlier record for
// the same set of columns. Throws kestrune::Error naming the reason when the
// history cannot be saved.
void remember_export(const std::string& folder, const ExportRecord& record);

// The latest record for a register like one with `columns` (the same set
// of columns, or one that is_same_register would take for it) whose master
// still exists. Records of masters that are gone are dropped from the file;
// a history that cannot be read holds none.
std::optional<ExportRecord> last_export_for(const std::string& folder,
                                            const std::vector<std::string>& columns);

struct ChangeCounts {
    std::size_t added = 0;
    std::size_t removed = 0;
    std::size_t changed = 0;
    bool operator==(const ChangeCounts&) const = default;
};

ChangeCounts change_counts(const MasterComparison& comparison);

// "Since the last master (30 November 2025, inventory_master.xlsx): 3 added,
// 1 removed, 12 changed", the date local, the counts with thousands separators.
std::string since_text(std::time_t written_at, const std::string& file_name,
                       const ChangeCounts& counts);

}  // namespace kestrune
