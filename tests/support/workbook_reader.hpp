#pragma once
// Reads a written workbook back through openpyxl (tests/tools/read_workbook.py),
// an independent reader, and gives the tests its JSON dump.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "temp_folder.hpp"

namespace kestrune::testing_workbook {

inline nlohmann::json read_workbook(const std::string& path) {
    std::string command =
        std::string("/usr/bin/python3 ") + KESTRUNE_TEST_TOOLS + "/read_workbook.py '" + path + "'";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) throw std::runtime_error("cannot run " + command);
    std::string out;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    if (::pclose(pipe) != 0) throw std::runtime_error("read_workbook.py failed on " + path);
    return nlohmann::json::parse(out);
}

using testing::TempFolder;

}  // namespace kestrune::testing_workbook
