#pragma once
// The files one convert command writes, checked all together before the
// first is written, so that a command that fails changes no file.
#include <optional>
#include <string>

namespace kestrune::cli {

struct ConvertTargets {
    std::string input;                        // the register, read
    std::string output;                       // -o, the workbook
    std::optional<std::string> problems;      // --problems
    std::optional<std::string> save_profile;  // --save-profile
    std::optional<std::string> profile;       // --profile, read
};

// UsageError when a file to write is a standard stream (by its name:
// /dev/stdout, /dev/fd/N, /proc/self/fd/N, a link to one; or by being the
// file a standard stream of this program is), or when a side file (problem
// rows, profile) is the same file as another target, the register or the
// profile read, under any name. Refused ("Could not save file:" and why) when
// a file to write cannot be saved at all: a folder, a missing folder, a
// read-only file, the register itself.
void check_convert_targets(const ConvertTargets& targets);

}  // namespace kestrune::cli
