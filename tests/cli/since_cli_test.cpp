// convert --since: what changed since last month's master, on stderr, as a
// line or as JSON, without a compare run by hand.
#include <gtest/gtest.h>
#include <utime.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "cli/cli_run.hpp"
#include "two_months.hpp"

namespace {

using namespace kestrune::testing;
using nlohmann::json;

// The stream is a temporary that closes at the semicolon, so the text is on disk before a command
// reads it. Binary mode keeps the line ends as given.
void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// November's master, dated noon on 30 November 2025 (UTC): that day in
// every time zone the tests run in.
void make_november_master(const TempFolder& tmp) {
    write_text(tmp.path() / "november.csv", NOVEMBER_ROWS);
    write_text(tmp.path() / "december.csv", DECEMBER_ROWS);
    // ASSERT_EQ returns from the enclosing function on failure, which is why this helper has to
    // return void. {tmp} in an argument stands for the folder passed as the last argument.
    ASSERT_EQ(
        run_cli({"convert", "{tmp}/november.csv", "-o", "{tmp}/november.xlsx"}, tmp.path()).status,
        0);
    // The two values are the access time and the modification time. They are set after convert has
    // written the workbook, since writing it would set them to the present again.
    const utimbuf noon{1764504000, 1764504000};
    ASSERT_EQ(::utime((tmp.path() / "november.xlsx").c_str(), &noon), 0);
}

TEST(SinceCli, PrintsWhatChangedSinceThePreviousMaster) {
    TempFolder tmp;
    make_november_master(tmp);
    Outcome line = run_cli({"convert", "{tmp}/december.csv", "-o", "{tmp}/december.xlsx", "--since",
                            "{tmp}/november.xlsx"},
                           tmp.path());
    ASSERT_EQ(line.status, 0) << line.err;
    EXPECT_NE(line.err.find("Since the last master (30 November 2025, november.xlsx): 2 added, 1 "
                            "removed, 1 changed\n"),
              std::string::npos)
        << line.err;
    // The summary belongs on stderr alone, so stdout stays as it is without --since.
    EXPECT_EQ(line.out.find("Since the last master"), std::string::npos);

    // The usual routine: this month's master replaces last month's, which is read first.
    Outcome as_json = run_cli({"convert", "{tmp}/december.csv", "-o", "{tmp}/november.xlsx",
                               "--since", "{tmp}/november.xlsx", "--json"},
                              tmp.path());
    ASSERT_EQ(as_json.status, 0) << as_json.err;
    // Takes the last line of stderr. The search starts at size - 2 to pass over the final newline:
    // in "a\n{}\n", of size 5, it starts at 3, finds the newline at 1, and the line begins at 2.
    // With a single line rfind gives npos, and adding 1 wraps to 0, the whole text.
    const std::string last_line =
        as_json.err.substr(as_json.err.rfind('\n', as_json.err.size() - 2) + 1);
    // The counts are still 2, 1 and 1 although the output replaces the very file that --since
    // names. Had the old master been read after the writing, December would have been compared
    // with itself.
    EXPECT_EQ(json::parse(last_line), (json{{"since",
                                             {{"master", (tmp.path() / "november.xlsx").string()},
                                              {"date", "2025-11-30"},
                                              {"added", 2},
                                              {"removed", 1},
                                              {"changed", 1}}}}));

    // Against itself, now December's: nothing changed.
    Outcome again = run_cli({"convert", "{tmp}/december.csv", "-o", "{tmp}/again.xlsx", "--since",
                             "{tmp}/november.xlsx"},
                            tmp.path());
    ASSERT_EQ(again.status, 0) << again.err;
    // The match starts at "): " to leave out the date, because the previous run rewrote
    // november.xlsx and its file time is no longer the fixed one.
    EXPECT_NE(again.err.find("): 0 added, 0 removed, 0 changed\n"), std::string::npos) << again.err;
}

TEST(SinceCli, RefusesWhatIsNoMasterBeforeWritingAndJsonWithoutSince) {
    TempFolder tmp;
    make_november_master(tmp);
    Outcome refused = run_cli({"convert", "{tmp}/december.csv", "-o", "{tmp}/december.xlsx",
                               "--since", "{tmp}/november.csv"},
                              tmp.path());
    // A register in CSV form is no master: the command fails with status 1, and the missing
    // december.xlsx shows that --since is checked before any output is written.
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("--since: "), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(tmp.path() / "december.xlsx"));

    Outcome usage = run_cli(
        {"convert", "{tmp}/december.csv", "-o", "{tmp}/december.xlsx", "--json"}, tmp.path());
    // --json without --since is a mistake in the command line itself, so it gives 2 instead of 1,
    // again with nothing written.
    EXPECT_EQ(usage.status, 2);
    EXPECT_NE(usage.err.find("--json prints what --since finds; give --since too."),
              std::string::npos)
        << usage.err;
    EXPECT_FALSE(fs::exists(tmp.path() / "december.xlsx"));
}

}  // namespace
