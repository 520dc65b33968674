#pragma once
// The two ways a command ends early. main() turns them into the exit status:
// 1 when the input or output was refused, 2 when the command line was wrong.
#include <stdexcept>

namespace kestrune::cli {

// The file could not be read or written, or was refused as the wizard refuses it.
struct Refused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// An option's value cannot be used: unknown field or column, blank name, conflicting choices.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

}  // namespace kestrune::cli
