#pragma once
// Where the hostile inputs are: committed small files, and the big or binary
// ones that tests/tools/make_hostile.py writes on first use.
#include <filesystem>
#include <string>

namespace kestrune::testing {

// A committed file under tests/data/hostile.
std::filesystem::path committed_file(const std::string& name);

// A generated file, made (once per build tree, beside the test program) by
// make_hostile.py when it is missing or older than the script.
std::filesystem::path generated_file(const std::string& name);

}  // namespace kestrune::testing
