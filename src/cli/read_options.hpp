#pragma once
// --sheet, --header-row and --encoding: how inspect, dump and convert read
// the register, checked against the file before it is read.
#include <CLI/CLI.hpp>

#include <cstddef>
#include <optional>
#include <string>

#include "readers/read_choices.hpp"

namespace kestrune::cli {

struct ReadOptions {
    std::optional<std::string> sheet;  // a name, or a number counted from 1
    std::optional<std::size_t> header_row;
    std::optional<std::string> encoding;
};

// Adds the three options to `command`.
void add_read_options(CLI::App* command, ReadOptions& options);

// The choices for reading `path`: --sheet resolved to a sheet's name (a
// name first, else a number), the header row and the encoding checked.
// UsageError, listing the valid ones, for a sheet, header row or encoding
// the file cannot have; Refused when the file cannot be opened.
ReadChoices resolve_read_options(const std::string& path, const ReadOptions& options);

}  // namespace kestrune::cli
