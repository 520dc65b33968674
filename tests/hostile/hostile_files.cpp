/*
 * Joins committed names to the data folder without checking them, while generated names pass a
 * freshness test and, if that fails, a shell run of the script.
 */
#include "hostile/hostile_files.hpp"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace kestrune::testing {

namespace fs = std::filesystem;

fs::path committed_file(const std::string& name) {
    return fs::path(KESTRUNE_TEST_DATA) / "hostile" / name;
}

fs::path generated_file(const std::string& name) {
    const fs::path script = fs::path(KESTRUNE_TEST_TOOLS) / "make_hostile.py";
    // Beside the test program, in the build tree, wherever it is run from.
    const fs::path dir = fs::read_symlink("/proc/self/exe").parent_path() / "hostile-data";
    const fs::path file = dir / name;
    std::error_code ec;
    // With the error code, a failed lookup counts as missing and leads to a fresh run; equal times
    // count as fresh.
    if (fs::exists(file, ec) && fs::last_write_time(file) >= fs::last_write_time(script)) {
        return file;
    }
    std::string command =
        "/usr/bin/python3 '" + script.string() + "' '" + dir.string() + "' '" + name + "'";
    // A zero exit status is not enough: the named file must exist too.
    if (std::system(command.c_str()) != 0 || !fs::exists(file)) {
        throw std::runtime_error("could not generate " + file.string() + " with: " + command);
    }
    return file;
}

}  // namespace kestrune::testing
