// kestrune-cli facing what a careless or hostile command line brings: files
// whose rows doubt their header, targets that are one another or a stream,
// names that are not UTF-8. Each ends with our words, whole JSON on stdout,
// and no file changed by a command that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/cli_run.hpp"
#include "temp_folder.hpp"

namespace kestrune {
namespace {

using nlohmann::json;
using testing::Outcome;
using testing::run_cli;
using testing::slurp;
using testing::TempFolder;

void write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

const std::string REGISTER = "Plant,Manufacturer,ManufSerialNo\nP1,ABB,SN1\nP1,ABB,SN2\n";

// The table is read as the file says; the warning goes to stderr, so that
// inspect's JSON stays whole on stdout.
TEST(HostileCli, RowsSplitByAnotherSeparatorThanTheHeaderAreWarnedOf) {
#ifdef KESTRUNE_CLI
    TempFolder tmp;
    write(tmp.file("mixed.csv"), "Plant;Manufacturer;ManufSerialNo\nP1,ABB,SN1\nP2,ABB,SN2\n");
    const std::string warning =
        "\u26a0  The header row is split by semicolons into 3 columns, but 2 of the 2 data rows "
        "hold no semicolon and were read into the first column alone; they hold commas.";
    const Outcome convert =
        run_cli({"convert", tmp.file("mixed.csv"), "-o", tmp.file("out.xlsx")}, tmp.path());
    EXPECT_EQ(convert.status, 0) << convert.err;
    EXPECT_NE(convert.err.find(warning), std::string::npos) << convert.err;
    const Outcome inspect = run_cli({"inspect", tmp.file("mixed.csv")}, tmp.path());
    EXPECT_EQ(inspect.status, 0);
    EXPECT_EQ(json::parse(inspect.out).at("rows"), 2);
    EXPECT_NE(inspect.err.find(warning), std::string::npos) << inspect.err;
#endif
}

}  // namespace
}  // namespace kestrune
