#pragma once
// --sheet, --header-row and --encoding: how inspect, dump and convert read
// the register, checked against the file before it is read.
#include <CLI/CLI.hpp>

#include <cstddef>
#include <optional>
#include <string>

#include "readers/read_choices.hpp"
#include "readers/read_table.hpp"

namespace kestrune::cli {

struct ReadOptions {
    std::optional<std::string> sheet;  // a name, or a number counted from 1
    std::optional<std::size_t> header_row;
    std::optional<std::string> encoding;
};

// Adds the three options to `command`.
void add_read_options(CLI::App* command, ReadOptions& options);

// The choices for reading `file`: --sheet resolved to a sheet's name (a
// name first, else a number), the header row and the encoding checked.
// UsageError, listing the valid ones, for a sheet, header row or encoding
// the file cannot have; Refused when the file cannot be opened. What an
// option does not say comes from `remembered`, a profile's reading (its
// encoding only for a CSV file); a remembered sheet the file lacks gives
// way to the first sheet, and its name is put in `lost_sheet`.
ReadChoices resolve_read_options(RegisterFile& file, const ReadOptions& options,
                                 const ReadChoices& remembered = {},
                                 std::string* lost_sheet = nullptr);

}  // namespace kestrune::cli
