// kestrune-cli shows the exports of tests/data/formats as the loader reads
// them: `dump` gives the same table, `inspect` the same names and row count.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "conversion/loader.hpp"
#include "table_matchers.hpp"

namespace kestrune {
namespace {

using nlohmann::json;
using testing::TableTexts;
using testing::texts_of;

#ifdef KESTRUNE_CLI
// Compiled only with the CLI because its callers sit under the same condition; otherwise it would
// be an unused function in an unnamed namespace, which compilers warn about.
std::string fixture(const std::string& name) {
    return std::string(KESTRUNE_TEST_DATA) + "/formats/" + name;
}

// The command's standard output; the fixture names need no quoting.
std::string cli_output(const std::string& command, const std::string& file) {
    // The single quotes keep a space in the data folder's path from splitting the argument in the
    // shell that popen starts.
    const std::string line = std::string(KESTRUNE_CLI) + " " + command + " '" + fixture(file) + "'";
    std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(line.c_str(), "r"), &pclose);
    std::string out;
    char buffer[4096];
    // The buffer is not null-terminated, so exactly n bytes are appended. An output of 5000 bytes
    // arrives as 4096, then 904, and the following read of 0 ends the loop.
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0;)
        out.append(buffer, n);
    return out;
}
#endif

class FormatsCliTest : public ::testing::TestWithParam<std::string> {
  protected:
    // A skip in SetUp keeps the test body from running, so a build without the CLI reports these
    // cases as skipped, not as passed with an empty body.
    void SetUp() override {
#ifndef KESTRUNE_CLI
        GTEST_SKIP() << "built without kestrune-cli";
#endif
    }
};

TEST_P(FormatsCliTest, DumpAndInspectShowTheLoadedTable) {
#ifdef KESTRUNE_CLI
    const TableTexts loaded = texts_of(read_source_table(fixture(GetParam())));

    const json dump = json::parse(cli_output("dump", GetParam()));
    // The conversion to strings throws on a number or null, so dump has to write each cell as a
    // JSON string for the test to pass.
    TableTexts dumped{dump.at("columns").get<std::vector<std::string>>(),
                      dump.at("rows").get<std::vector<std::vector<std::string>>>()};
    EXPECT_EQ(dumped, loaded);

    const json inspect = json::parse(cli_output("inspect", GetParam()));
    EXPECT_EQ(inspect.at("columns").get<std::vector<std::string>>(), loaded.columns);
    // In inspect's document "rows" is a count, while in dump's it is the array of rows itself.
    EXPECT_EQ(inspect.at("rows").get<std::size_t>(), loaded.rows.size());
#endif
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FormatsCliTest,
                         ::testing::Values("register.ods", "register_2003.xml", "features.ods",
                                           "excel_2003.xml", "sap_spreadsheet.xls",
                                           "web_export.xls", "unicode_text.xls", "tab_text.xls",
                                           "semicolon.csv"),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a case
                             // name, and the names must stay distinct after the replacement:
                             // "register_2003.xml" becomes "register_2003_xml".
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
}  // namespace kestrune
