// Broken and hostile input files: each is refused with a message that says
// why, or read correctly, within bounded time and memory.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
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
                    "columns=Plant|Notes rows=1 [P1|x*67108864]", Limits{512, 30}},
        // The same file in too little memory: refused in our words, not the
        // library's. (A sanitizer's build has no address-space limit.)
        HostileCase{"OutOfMemoryInOurWords", "enormous_line.csv", Source::generated,
                    "refused:there is not enough memory to read this file", Limits{160, 30}, "",
                    "columns=Plant|Notes rows=1 [P1|x*67108864]"},
        // Files far bigger than their text may be are refused by their size,
        // before a byte is read; the sparse ones cost no disk.
        HostileCase{"SparseFileOf6GiB", "sparse_6_gib.csv", Source::generated,
                    "refused:more than 2048 mb of text|split the file", Limits{200, 10}},
        HostileCase{"CellOf2Point06GiB", "cell_2_06_gib.csv", Source::generated,
                    "refused:more than 2048 mb of text", Limits{200, 10}},
        // Within the size, one 2 GB line is refused after 128 MB of it; the
        // file's size is reserved, untouched, for the read.
        HostileCase{"SingleLineOf2GB", "single_line_2_gb.csv", Source::generated,
                    "refused:a line of more than 128 mb|not a text export", Limits{200, 30, 4096}},
        HostileCase{"MillionColumns", "million_columns.csv", Source::generated,
                    "refused:header row has more than 16,384 fields", Limits{200, 10}}),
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
                    "refused:damaged|entity bomb", Limits{256, 10}},
        // The entity names a file beside the fixture; expat must not read it.
        HostileCase{"ExternalEntityIsNotResolved", "external_entity.xlsx", Source::generated,
                    "columns=Plant|Serial rows=1 [P1|]", Limits{256, 10}, SECRET},
        HostileCase{"TruncatedZip", "truncated.xlsx", Source::generated, "refused:damaged|zip",
                    Limits{256, 10}},
        // One changed letter under the old CRC: refused, never read as "S-7".
        HostileCase{"BadCrc", "bad_crc.xlsx", Source::generated, "refused:damaged|checksum",
                    Limits{256, 10}},
        // The same for a deflated part, which ISA-L inflates, and a deflate
        // stream cut short.
        HostileCase{"BadCrcDeflated", "bad_crc_deflated.xlsx", Source::generated,
                    "refused:damaged|checksum", Limits{256, 10}},
        HostileCase{"CutDeflateStream", "cut_deflate_stream.xlsx", Source::generated,
                    "refused:damaged|ends in the middle of a part", Limits{256, 10}},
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
        HostileCase{"XlsSharedTextCountOf4Billion", "xls_shared_text_count.xls", Source::generated,
                    "columns=Plant rows=0", Limits{256, 10}},
        // Repeats near 2^64: without a cap, the position would wrap around
        // onto data row 1, or a cell onto column A.
        HostileCase{"OdsRowRepeatThatWouldWrap", "row_repeat_wraps.ods", Source::generated,
                    "refused:beyond the last cell|damaged", Limits{200, 10}},
        HostileCase{"OdsColumnRepeatThatWouldWrap", "column_repeat_wraps.ods", Source::generated,
                    "refused:damaged|beyond column xfd", Limits{200, 10}},
        // An index that goes back would merge two cells into one.
        HostileCase{"SpreadsheetMlRowIndexGoingBack", "row_index_backwards.xml", Source::generated,
                    "refused:damaged|goes back to row 2 after reaching row 2", Limits{200, 10}},
        HostileCase{
            "SpreadsheetMlCellIndexGoingBack", "cell_index_backwards.xml", Source::generated,
            "refused:damaged|goes back to column 1 after reaching column 2", Limits{200, 10}},
        // Tiny parts that list millions of entries. The shared texts parse
        // on every core, each thread with its own (untouched) malloc arena.
        HostileCase{"MillionsOfEmptySharedTexts", "many_shared_texts.xlsx", Source::generated,
                    "refused:more than 16,777,216 shared texts", Limits{200, 30, 4096}},
        HostileCase{"MillionsOfCellFormats", "many_cell_formats.xlsx", Source::generated,
                    "refused:damaged|more than 1,048,576 cell formats", Limits{200, 10}},
        HostileCase{"TwoPartsOfOneName", "repeated_part_name.xlsx", Source::generated,
                    "refused:damaged|two parts named xl/worksheets/sheet1.xml", Limits{200, 10},
                    "S-9"},
        // What no cell can show keeps what it stores: a NaN, a date-typed
        // text that names no day, a serial that rounds into the year 10000.
        HostileCase{"ValuesWithoutAText", "unshowable_values.xlsx", Source::generated,
                    "columns=Plant|Serial|Due rows=1 [NaN|0000-00-00T00:00:00.9|2958465.99999999]",
                    Limits{200, 10}}),
    [](const auto& info) { return info.param.name; });

// One element with 300,000 attributes, in each format whose parser compares
// an attribute's name with all before it (minutes, before): refused for the
// count at once, in our words. The sheet's scanner, the whole-part parse,
// the .ods styles pass and the HTML parser's input each meet it first.
INSTANTIATE_TEST_SUITE_P(
    AttributeFlood, HostileInput,
    ::testing::Values(HostileCase{"InASheetCell", "attribute_flood.xlsx", Source::generated,
                                  "refused:more than 256 attributes", Limits{200, 10}},
                      HostileCase{"InOdsContent", "attribute_flood.ods", Source::generated,
                                  "refused:more than 256 attributes", Limits{200, 10}},
                      HostileCase{"InSpreadsheetMlRow", "attribute_flood.xml", Source::generated,
                                  "refused:more than 256 attributes", Limits{200, 10}},
                      HostileCase{"InHtmlTableCell", "attribute_flood.xls", Source::generated,
                                  "refused:more than 256 attributes", Limits{200, 10}}),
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

// Not files at all: each is refused by what it is before it is opened for
// reading, so a pipe without a writer cannot hang the read, and a device
// that never ends cannot fill memory. The devices are reached only through
// links, which are never read.
struct SpecialPath {
    std::string name;
    std::function<void(const fs::path&)> make;
    std::string what;
};

void PrintTo(const SpecialPath& c, std::ostream* os) { *os << c.name; }

class HostileSpecialPath : public ::testing::TestWithParam<SpecialPath> {};

TEST_P(HostileSpecialPath, IsRefusedNamingWhatItIs) {
    const SpecialPath& c = GetParam();
    const TempFolder folder;
    const fs::path path = folder.path() / c.name;
    c.make(path);
    Outcome outcome = run_bounded([&] { return read_report(path); }, Limits{200, 10});
    ASSERT_TRUE(outcome.finished) << describe(outcome);
    EXPECT_FALSE(outcome.over_memory) << describe(outcome);
    EXPECT_EQ(outcome.report, "refused: \"" + c.name + "\" is " + c.what +
                                  ", not a file. Save the register to a file and load that file.");
}

void make_fifo(const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }

void make_socket(const fs::path& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(fd);  // the socket's node stays
}

std::function<void(const fs::path&)> link_to(const char* target) {
    return [target](const fs::path& path) { fs::create_symlink(target, path); };
}

INSTANTIATE_TEST_SUITE_P(
    Special, HostileSpecialPath,
    ::testing::Values(SpecialPath{"register.csv", make_fifo, "a pipe"},
                      SpecialPath{"register.xlsx", make_fifo, "a pipe"},
                      SpecialPath{"register.txt", make_socket, "a socket"},
                      SpecialPath{"zero.csv", link_to("/dev/zero"), "a character device"},
                      SpecialPath{"random.csv", link_to("/dev/urandom"), "a character device"},
                      SpecialPath{"random.xlsx", link_to("/dev/urandom"), "a character device"}),
    [](const auto& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), '.', '_');
        return name;
    });

// Limits below the chunks a text file is read in: lines are measured across
// and inside chunks, ended by LF, CRLF or CR alike.
struct LineCase {
    std::string label;
    std::string text;
    std::uint64_t max_line_bytes;
    std::optional<std::size_t> rows;  // nullopt: refused for its line
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.label; }

class TextLineLimit : public ::testing::TestWithParam<LineCase> {};

TEST_P(TextLineLimit, RefusesOnlyALineLongerThanTheLimit) {
    const LineCase& c = GetParam();
    const TempFolder folder;
    const fs::path path = folder.path() / "lines.csv";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(c.text.data(), 1, c.text.size(), f);
    std::fclose(f);
    std::string report;
    try {
        report = "rows=" +
                 std::to_string(
                     read_table(path.string(), {.max_line_bytes = c.max_line_bytes}).row_count());
    } catch (const Error& e) {
        report = e.what();
    }
    if (c.rows)
        EXPECT_EQ(report, "rows=" + std::to_string(*c.rows));
    else
        EXPECT_EQ(report,
                  "The file has a line of more than 0 MB, longer than any row of a "
                  "register. The file is damaged or is not a text export.");
}

// A header, then `count` rows of a `width`-byte cell and one more, each line
// ended by `end`.
std::string rows(std::size_t count, std::size_t width, const std::string& end) {
    std::string text = "a,b" + end;
    for (std::size_t i = 0; i < count; ++i) text += std::string(width, 'x') + ",y" + end;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, TextLineLimit,
    ::testing::Values(
        // 200,000 short lines of LF, CRLF or CR: the file far longer than the limit.
        LineCase{"ShortLinesLf", rows(200'000, 8, "\n"), 64, 200'000},
        LineCase{"ShortLinesCrLf", rows(200'000, 8, "\r\n"), 64, 200'000},
        LineCase{"ShortLinesCr", rows(200'000, 8, "\r"), 64, 200'000},
        // One long line among short ones, inside one chunk of the read.
        LineCase{"LongLineInsideAChunk", rows(10'000, 8, "\n") + std::string(100, 'x') + "\n", 64,
                 std::nullopt},
        // Lines longer than a chunk, the longest just within the limit or past it.
        LineCase{"LinesAcrossChunksWithin", rows(20, 99'998, "\n"), 100'000, 20},
        LineCase{"LineAcrossChunksPast", rows(20, 99'999, "\n"), 100'000, std::nullopt},
        // The last line, with no break after it.
        LineCase{"LastLineUnended", rows(10'000, 8, "\n") + std::string(300'000, 'x'), 200'000,
                 std::nullopt}),
    [](const auto& info) { return info.param.label; });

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
