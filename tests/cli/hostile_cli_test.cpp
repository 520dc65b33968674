// kestrune-cli facing what a careless or hostile command line brings: files
// whose rows doubt their header, targets that are one another or a stream,
// names that are not UTF-8. Each ends with our words, whole JSON on stdout,
// and no file changed by a command that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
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

// A page that declares UTF-16 in ASCII is read as browsers read it; libxml2's
// own complaint never reaches stderr.
TEST(HostileCli, OnlyOurWordsReachStderr) {
#ifdef KESTRUNE_CLI
    TempFolder tmp;
    write(tmp.file("page.xls"),
          "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-16\">"
          "</head><body><table><tr><td>Plant</td><td>Serial</td></tr><tr><td>P1</td><td>S1</td>"
          "</tr></table></body></html>");
    const Outcome out = run_cli({"dump", tmp.file("page.xls")}, tmp.path());
    EXPECT_EQ(out.status, 0);
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(json::parse(out.out).at("columns"), json::parse(R"(["Plant", "Serial"])"));
#endif
}

// A file name in another encoding than UTF-8 (Latin-1 "Prüfung.csv"): every
// JSON document is whole and names the file with its byte escaped.
TEST(HostileCli, JsonHoldsAFileNameThatIsNotUtf8) {
#ifdef KESTRUNE_CLI
    TempFolder tmp;
    const std::string name =
        "Pr\xFC"
        "fung.csv";
    const std::string shown =
        "Pr\\xFC"
        "fung.csv";
    write(tmp.file(name), REGISTER);
    const Outcome inspect = run_cli({"inspect", tmp.file(name)}, tmp.path());
    ASSERT_EQ(inspect.status, 0) << inspect.err;
    EXPECT_EQ(json::parse(inspect.out).at("file"), tmp.file(shown));

    const Outcome convert = run_cli({"convert", tmp.file(name), "-o", tmp.file("old.xlsx"),
                                     "--save-profile", tmp.file("profile.json")},
                                    tmp.path());
    ASSERT_EQ(convert.status, 0) << convert.err;
    EXPECT_EQ(json::parse(slurp(tmp.file("profile.json"))).at("source_file"), shown);

    std::filesystem::copy_file(tmp.file("old.xlsx"), tmp.file("M\xE4rz.xlsx"));
    const Outcome compare =
        run_cli({"compare", tmp.file("M\xE4rz.xlsx"), tmp.file("old.xlsx"), "--json"}, tmp.path());
    ASSERT_EQ(compare.status, 0) << compare.err;
    EXPECT_EQ(json::parse(compare.out).at("old").at("file"), tmp.file("M\\xE4rz.xlsx"));
#endif
}

// The folder's files and what each holds, but for the command's own
// stdout.txt and stderr.txt.
std::map<std::string, std::string> folder_contents(const TempFolder& tmp) {
    std::map<std::string, std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path())) {
        const std::string name = entry.path().filename().string();
        if (name == "stdout.txt" || name == "stderr.txt") continue;
        out[name] = entry.is_regular_file() ? slurp(entry.path()) : "<not a file>";
    }
    return out;
}

struct TargetCase {
    std::string label;
    std::vector<std::string> options;  // after "convert {tmp}/reg.csv"; "{tmp}" is the folder
    int status;
    std::string message;  // the whole of stderr, without its line end
};

void PrintTo(const TargetCase& c, std::ostream* os) { *os << c.label; }

class ConvertTargetTest : public ::testing::TestWithParam<TargetCase> {};

// Every target is checked before the first is written: a command that fails
// leaves every file as it was and adds none.
TEST_P(ConvertTargetTest, FailsBeforeWritingAnyFile) {
#ifdef KESTRUNE_CLI
    TempFolder tmp;
    write(tmp.file("reg.csv"), REGISTER);
    write(tmp.file("keep.csv"), "kept\n");
    std::filesystem::create_directory(tmp.file("adir"));
    ASSERT_EQ(
        run_cli({"convert", tmp.file("reg.csv"), "-o", tmp.file("prev.xlsx")}, tmp.path()).status,
        0);
    std::filesystem::create_hard_link(tmp.file("prev.xlsx"), tmp.file("prev_link.xlsx"));
    std::filesystem::create_symlink("/dev/stdout", tmp.file("to_stdout.xlsx"));
    const auto before = folder_contents(tmp);

    std::vector<std::string> args = {"convert", tmp.file("reg.csv")};
    args.insert(args.end(), GetParam().options.begin(), GetParam().options.end());
    const Outcome out = run_cli(args, tmp.path());
    EXPECT_EQ(out.status, GetParam().status) << out.err;
    std::string message = GetParam().message;
    for (auto at = message.find("{tmp}"); at != std::string::npos; at = message.find("{tmp}"))
        message.replace(at, 5, tmp.path().string());
    EXPECT_EQ(out.err, message + "\n");
    EXPECT_EQ(folder_contents(tmp), before);
    EXPECT_EQ(out.out.find("PK"), std::string::npos) << "a workbook on stdout";
#endif
}

INSTANTIATE_TEST_SUITE_P(
    Targets, ConvertTargetTest,
    ::testing::Values(
        TargetCase{"output_a_folder_side_file_untouched",
                   {"-o", "{tmp}/adir", "--problems", "{tmp}/keep.csv"},
                   1,
                   "Could not save file:\n\"{tmp}/adir\" is a folder, not a file."},
        TargetCase{"profile_saved_over_the_profile_read",
                   {"-o", "{tmp}/new.xlsx", "--profile", "{tmp}/prev.xlsx", "--save-profile",
                    "{tmp}/prev.xlsx"},
                   2,
                   "--save-profile {tmp}/prev.xlsx would replace the profile read (--profile); "
                   "choose another file."},
        TargetCase{"problems_over_the_profile_read_by_another_name",
                   {"-o", "{tmp}/new.xlsx", "--profile", "{tmp}/prev.xlsx", "--problems",
                    "{tmp}/prev_link.xlsx"},
                   2,
                   "--problems {tmp}/prev_link.xlsx would replace the profile read (--profile); "
                   "choose another file."},
        TargetCase{"two_side_files_one_name",
                   {"-o", "{tmp}/new.xlsx", "--problems", "{tmp}/same.out", "--save-profile",
                    "{tmp}/same.out"},
                   2,
                   "--problems and --save-profile name one file, {tmp}/same.out; choose a file "
                   "for each."},
        TargetCase{"problems_over_the_register",
                   {"-o", "{tmp}/new.xlsx", "--problems", "{tmp}/reg.csv"},
                   2,
                   "--problems {tmp}/reg.csv would replace the register or the workbook; choose "
                   "another file."},
        // Standard streams, by name, through a link, or as the file stdout
        // is written to (here, as the test runs it, a file of the folder).
        TargetCase{"output_dev_stdout",
                   {"-o", "/dev/stdout"},
                   2,
                   "-o /dev/stdout is the standard output of this program, not a file to save "
                   "to; name a file."},
        TargetCase{"output_dev_fd_1",
                   {"-o", "/dev/fd/1"},
                   2,
                   "-o /dev/fd/1 is the standard output of this program, not a file to save to; "
                   "name a file."},
        TargetCase{"output_proc_self_fd_2",
                   {"-o", "/proc/self/fd/2"},
                   2,
                   "-o /proc/self/fd/2 is the standard error of this program, not a file to save "
                   "to; name a file."},
        TargetCase{"output_a_link_to_stdout",
                   {"-o", "{tmp}/to_stdout.xlsx"},
                   2,
                   "-o {tmp}/to_stdout.xlsx is the standard output of this program, not a file "
                   "to save to; name a file."},
        TargetCase{"output_the_file_stdout_goes_to",
                   {"-o", "{tmp}/stdout.txt"},
                   2,
                   "-o {tmp}/stdout.txt is the standard output of this program, not a file to "
                   "save to; name a file."},
        TargetCase{"problems_to_stderr",
                   {"-o", "{tmp}/new.xlsx", "--problems", "/dev/stderr"},
                   2,
                   "--problems /dev/stderr is the standard error of this program, not a file to "
                   "save to; name a file."}),
    [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace kestrune
