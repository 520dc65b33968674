#pragma once
// The subcommands. Each writes its result to `out` and throws Refused
// or UsageError (cli/outcome.hpp) when it cannot finish.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/read_options.hpp"

namespace kestrune::cli {

// The file's sheets, size, columns, proposed mapping and facility column, as
// one JSON object; with a profile also what differs between it and the file.
void run_inspect(const std::string& path, const ReadOptions& read,
                 const std::optional<std::string>& profile_path, std::ostream& out);

// The table exactly as read, as JSON; written row by row so a large file
// never exists twice in memory.
void run_dump(const std::string& path, const ReadOptions& read, std::ostream& out);

struct ConvertOptions {
    std::string input;
    ReadOptions read;
    std::string output;
    std::optional<std::string> facility;      // one asset name for every row
    std::optional<std::string> facility_column;  // the column whose values name the rows
    bool no_facility_column = false;             // one name for every row, --facility
    std::vector<std::string> renames;         // VALUE=ASSET
    std::vector<std::string> maps;            // FIELD=COLUMN
    std::vector<std::string> unmaps;          // FIELD
    std::vector<std::string> carries;         // COLUMN
    std::vector<std::string> no_carries;      // COLUMN
    std::optional<std::string> problems;      // the CSV file of the problem rows
    std::optional<std::string> profile;       // choices to start from: JSON or a previous master
    std::optional<std::string> save_profile;  // where to write this conversion's profile
};

// The wizard's conversion with its defaults and the given corrections;
// prints the summary and writes the workbook.
void run_convert(const ConvertOptions& options, std::ostream& out);

// The rows added, removed and changed from one inventory master to the next,
// as text or as one JSON object.
void run_compare(const std::string& old_path, const std::string& new_path, bool as_json,
                 std::ostream& out);

}  // namespace kestrune::cli
