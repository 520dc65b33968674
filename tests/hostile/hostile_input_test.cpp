// Broken and hostile input files: each is refused with a message that says
// why, or read correctly, within bounded time and memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "error.hpp"
#include "hostile/bounded_run.hpp"
#include "hostile/hostile_files.hpp"
#include "readers/read_table.hpp"
#include "temp_folder.hpp"

namespace kestrune::testing {
namespace {

namespace fs = std::filesystem;

// A cell as a test reads it: printable ASCII as is, other bytes as \xHH, and a
// long cell of one repeated byte as "<byte>*<count>".
std::string show_cell(std::string_view cell) {
    if (cell.size() > 64 &&
        std::all_of(cell.begin(), cell.end(), [&](char c) { return c == cell.front(); })) {
        return show_cell(cell.substr(0, 1)) + "*" + std::to_string(cell.size());
    }
    std::string out;
    for (unsigned char c : cell) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            static const char* hex = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// "refused: <message>", or the table: its columns, row count and first rows.
std::string read_report(const fs::path& path) {
    try {
        SourceTable table = read_table(path.string());
        std::string out = "columns=";
        for (std::size_t c = 0; c < table.column_count(); ++c)
            out += (c ? "|" : "") + show_cell(table.columns()[c]);
        out += " rows=" + std::to_string(table.row_count());
        for (std::size_t r = 0; r < std::min<std::size_t>(table.row_count(), 3); ++r) {
            out += " [";
            for (std::size_t c = 0; c < table.column_count(); ++c)
                out += (c ? "|" : "") + show_cell(table.cell(r, c));
            out += "]";
        }
        return out;
    } catch (const Error& e) {
        return std::string("refused: ") + e.what();
    }
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

enum class Source { committed, generated };

struct HostileCase {
    std::string name;
    std::string file;
    Source source;
    // A table read exactly so ("columns=... rows=N [...]"), or, when it
    // starts with "refused:", the words (lower case, separated by '|') that
    // the refusal's message must all hold. Empty: any table or refusal, as
    // long as the read ends within its limits.
    std::string expected;
    Limits limits{};
    // Text that must appear nowhere in the outcome (what a file outside the
    // package holds).
    std::string never_seen{};
    // What to expect instead under AddressSanitizer, when it differs.
    std::string expected_under_sanitizer{};
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

class HostileInput : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileInput, IsRefusedClearlyOrReadExactlyWithinLimits) {
    const HostileCase& c = GetParam();
    const fs::path path =
        c.source == Source::committed ? committed_file(c.file) : generated_file(c.file);

    Outcome outcome = run_bounded([&] { return read_report(path); }, c.limits);
    const std::string& expected = under_sanitizer() && !c.expected_under_sanitizer.empty()
                                      ? c.expected_under_sanitizer
                                      : c.expected;

    ASSERT_TRUE(outcome.finished) << describe(outcome);
    EXPECT_FALSE(outcome.over_memory) << describe(outcome);
    if (expected.starts_with("refused:")) {
        ASSERT_TRUE(outcome.report.starts_with("refused: ")) << outcome.report.substr(0, 500);
        const std::string message = lower(outcome.report);
        std::string words = expected.substr(std::string("refused:").size());
        for (std::size_t at = 0; at <= words.size();) {
            std::size_t bar = std::min(words.find('|', at), words.size());
            std::string word = words.substr(at, bar - at);
            EXPECT_NE(message.find(word), std::string::npos)
                << "message lacks \"" << word << "\": " << outcome.report;
            at = bar + 1;
        }
    } else if (!expected.empty()) {
        EXPECT_EQ(outcome.report, expected);
    }
    if (!c.never_seen.empty()) {
        EXPECT_EQ(outcome.report.find(c.never_seen), std::string::npos) << outcome.report;
    }
}

const std::string SECRET = "KESTRUNE-SECRET-7f3a";  // what make_hostile.py puts outside

INSTANTIATE_TEST_SUITE_P(
    Csv, HostileInput,
    ::testing::Values(
        HostileCase{"InvalidUtf8", "invalid_utf8.csv", Source::committed, "refused:utf-8|line 3"},
        HostileCase{"NulByteKeptInItsCell", "nul_bytes.csv", Source::committed,
                    "columns=Plant|Serial rows=1 [P1|S\\x00-1]"},
        HostileCase{"UnterminatedQuote", "unterminated_quote.csv", Source::committed,
                    "refused:quote|line 2"},
        HostileCase{"EmptyFileGivesNoColumns", "empty.csv", Source::committed, "columns= rows=0"},
        // 64 MiB in one field: read whole, in a few times its size.
        HostileCase{"EnormousLine", "enormous_line.csv", Source::generated,
                    "columns=Plant|Notes rows=1 [P1|x*67108864]", Limits{512, 30}}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    NotAWorkbook, HostileInput,
    ::testing::Values(HostileCase{"ZeroBytes", "empty.xlsx", Source::committed, "refused:empty"},
                      HostileCase{"CsvTextUnderAWorkbookName", "plain_text.xlsx", Source::committed,
                                  "refused:plain text|.csv"}),
    [](const auto& info) { return info.param.name; });

// Bounds: the readers stream, so even the 1 GiB bomb needs little memory;
// the time allowances are for a slow 2-core machine.
INSTANTIATE_TEST_SUITE_P(
    Workbook, HostileInput,
    ::testing::Values(
        // 1 GiB of spaces in the sheet part: inflated as a stream, read exactly.
        HostileCase{"ZipBomb", "zip_bomb.xlsx", Source::generated,
                    "columns=Plant|Serial rows=1 [P1|S-1]", Limits{512, 120}},
        // The same, declaring 4 KB: the bytes really inflated are what count.
        HostileCase{"ZipBombWithLyingSize", "zip_bomb_lying_size.xlsx", Source::generated,
                    "columns=Plant|Serial rows=1 [P1|S-1]", Limits{512, 120}},
        HostileCase{"HugeDimensionIsNotTrusted", "huge_dimension.xlsx", Source::generated,
                    "columns=Plant|Serial rows=1 [P1|S-1]", Limits{256, 10}},
        HostileCase{"FarCellReference", "far_cell.xlsx", Source::generated,
                    "refused:too large|1,048,576 rows|16,384 columns", Limits{256, 10}},
        // Named as the file writes it (cut short), not as the count it overflows.
        HostileCase{"OverflowingCellReference", "overflow_cell_ref.xlsx", Source::generated,
                    "refused:cell at zzzzzzzzzzzzzz99…, beyond the last cell|xfd1048576|damaged",
                    Limits{256, 10}, "1099511627776"},
        // Three million styled cells without a value widen and lengthen nothing.
        HostileCase{"MillionsOfEmptyStyledCells", "empty_styled_cells.xlsx", Source::generated,
                    "columns=Plant|Serial rows=2 [P1|S-1] [P2|S-2]", Limits{512, 60}},
        HostileCase{"DeeplyNestedXml", "deep_nesting.xlsx", Source::generated,
                    "columns=Plant|Serial rows=1 [P1|S-1]", Limits{256, 10}},
        HostileCase{"BillionLaughs", "billion_laughs.xlsx", Source::generated,
                    "refused:damaged|amplification", Limits{256, 10}},
        // The entity names a file beside the fixture; expat must not read it.
        HostileCase{"ExternalEntityIsNotResolved", "external_entity.xlsx", Source::generated,
                    "columns=Plant|Serial rows=1 [P1|]", Limits{256, 10}, SECRET},
        HostileCase{"TruncatedZip", "truncated.xlsx", Source::generated, "refused:damaged|zip",
                    Limits{256, 10}},
        // One changed letter under the old CRC: refused, never read as "S-7".
        HostileCase{"BadCrc", "bad_crc.xlsx", Source::generated, "refused:damaged|crc",
                    Limits{256, 10}},
        // The same for a deflated part, which ISA-L inflates, and a deflate
        // stream cut short.
        HostileCase{"BadCrcDeflated", "bad_crc_deflated.xlsx", Source::generated,
                    "refused:damaged|crc", Limits{256, 10}},
        HostileCase{"CutDeflateStream", "cut_deflate_stream.xlsx", Source::generated,
                    "refused:damaged|end of compressed data", Limits{256, 10}},
        HostileCase{"MissingSheetPart", "missing_sheet.xlsx", Source::generated,
                    "refused:damaged|first sheet is missing", Limits{256, 10}},
        // Relationships that leave the package: a sheet with the secret waits
        // there, on disk, at each of the places they name.
        HostileCase{"RelationshipLeavingThePackage", "rel_outside.xlsx", Source::generated,
                    "refused:first sheet is missing", Limits{256, 10}, SECRET},
        HostileCase{"ExternalRelationship", "rel_external.xlsx", Source::generated,
                    "refused:first sheet is missing", Limits{256, 10}, SECRET},
        HostileCase{"AbsolutePathRelationship", "rel_absolute.xlsx", Source::generated,
                    "refused:first sheet is missing", Limits{256, 10}, SECRET},
        HostileCase{"ZipLevelPassword", "zip_encrypted.xlsx", Source::generated,
                    "refused:password-protected|remove the password", Limits{256, 10}},
        HostileCase{"PasswordProtectedXlsx", "encrypted.xlsx", Source::generated,
                    "refused:password-protected", Limits{256, 10}},
        HostileCase{"PasswordProtectedXls", "encrypted.xls", Source::generated,
                    "refused:password-protected", Limits{256, 10}},
        // Found by the xls fuzzer: FreeXL would read far past a stack buffer.
        HostileCase{"XlsDirectoryNameLongerThanItsField", "xls_long_directory_name.xls",
                    Source::generated, "refused:.xls|damaged|name longer", Limits{256, 10}},
        // Found by the xls fuzzer: an old reader copied past a heap buffer
        // here; its shared texts end in the middle of one.
        HostileCase{"XlsThatFreeXlOverReads", "freexl_heap_overread.xls", Source::committed,
                    "refused:.xls|damaged|shared texts|cut short", Limits{256, 10}},
        // Found by the xls fuzzer (a timeout): its sheet claims 2,980,175,889
        // rows of no columns, and its last record runs past the file's end.
        HostileCase{"XlsRowsWithoutColumns", "xls_rows_without_columns.xls", Source::committed,
                    "refused:damaged|cut short", Limits{256, 2}},
        HostileCase{"TruncatedXls", "truncated.xls", Source::generated,
                    "refused:.xls|damaged|cut short", Limits{256, 10}},
        HostileCase{"XlsSectorChainInALoop", "xls_sector_loop.xls", Source::generated,
                    "refused:.xls|damaged|loop", Limits{256, 10}},
        HostileCase{"XlsStreamOfNearly4GiB", "xls_huge_stream.xls", Source::generated,
                    "refused:.xls|damaged|cut short", Limits{256, 10}},
        HostileCase{"XlsChartsNestedWithoutEnd", "xls_deep_nesting.xls", Source::generated,
                    "refused:.xls|damaged|cut short", Limits{256, 10}},
        // The declared count is not trusted: what the records hold is read.
        HostileCase{"XlsSharedTextCountOf4Billion", "xls_shared_text_count.xls",
                    Source::generated, "columns=Plant rows=0", Limits{256, 10}}),
    [](const auto& info) { return info.param.name; });

// Paths that are not files at all.
TEST(HostilePath, DirectoryIsRefusedAsAFolder) {
    const TempFolder folder;
    const fs::path& dir = folder.path();
    for (const char* name : {"register.csv", "register.xlsx", "register.xls"}) {
        fs::create_directory(dir / name);
        Outcome outcome = run_bounded([&] { return read_report(dir / name); }, Limits{});
        ASSERT_TRUE(outcome.finished) << describe(outcome);
        EXPECT_EQ(outcome.report,
                  std::string("refused: \"") + name + "\" is a folder, not a file.");
    }
}

TEST(HostilePath, MissingFileIsRefusedNamingIt) {
    const TempFolder folder;
    const fs::path& dir = folder.path();
    for (const char* name : {"gone.csv", "gone.xlsx"}) {
        Outcome outcome = run_bounded([&] { return read_report(dir / name); }, Limits{});
        ASSERT_TRUE(outcome.finished) << describe(outcome);
        EXPECT_TRUE(outcome.report.starts_with("refused: ")) << outcome.report;
        EXPECT_NE(outcome.report.find(name), std::string::npos) << outcome.report;
        EXPECT_NE(outcome.report.find("No such file"), std::string::npos) << outcome.report;
    }
}

}  // namespace
}  // namespace kestrune::testing
