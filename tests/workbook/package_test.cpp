// The zip container of the written workbook, read at the byte level, and
// failures that only show while the container is being written.
#include "workbook/package.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/output_rows.hpp"
#include "platform/cpu_count.hpp"
#include "error.hpp"
#include "files/atomic_save.hpp"
#include "workbook/inventory_writer.hpp"
#include "workbook_reader.hpp"

namespace kestrune {
namespace {

using testing_workbook::TempFolder;

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Reads a little-endian number of up to four bytes, starting from its last and highest byte: 14 00
// in hex gives 0 and then 20. The cast to unsigned char keeps a byte such as FF from being
// sign-extended over the others, and at() throws if the number runs past the end.
std::uint32_t le(const std::string& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b.at(at + i));
    return v;
}

// The fields of a zip local file header that the tests look at. The name follows the fixed 30
// bytes, and then come the extra field and the compressed data.
struct LocalHeader {
    std::string name;
    std::uint32_t version_needed, method, compressed_size, extra_length;
};

// The local file headers, walked from the start of the file.
std::vector<LocalHeader> local_headers(const std::string& bytes) {
    std::vector<LocalHeader> headers;
    std::size_t at = 0;
    // Stops at the first other signature, normally that of the central directory that follows the
    // last part.
    while (at + 30 <= bytes.size() && le(bytes, at, 4) == 0x04034b50) {
        // The lengths of the name and of the extra field are two-byte numbers at offsets 26 and
        // 28, and the compressed size is a four-byte number at 18.
        LocalHeader h{bytes.substr(at + 30, le(bytes, at + 26, 2)), le(bytes, at + 4, 2),
                      le(bytes, at + 8, 2), le(bytes, at + 18, 4), le(bytes, at + 28, 2)};
        // With an 11-byte name, no extra field and 200 bytes of data, the next header is 241 bytes
        // further on. This works only if the header holds the real compressed size; a size left to
        // a descriptor after the data would lead the walk astray.
        at += 30 + h.name.size() + h.extra_length + h.compressed_size;
        headers.push_back(h);
    }
    return headers;
}

// Returns the unpacked text of one part, or an empty string if the archive or the part cannot be
// opened.
std::string part_text(const std::string& path, const char* name) {
    int err = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> z(zip_open(path.c_str(), ZIP_RDONLY, &err),
                                                     &zip_discard);
    if (!z) return {};
    // Declared after the archive and so closed before it. The archive is released with
    // zip_discard, which writes nothing back.
    std::unique_ptr<zip_file_t, decltype(&zip_fclose)> f(zip_fopen(z.get(), name, 0), &zip_fclose);
    if (!f) return {};
    std::string text;
    char buf[4096];
    // zip_fread gives 0 at the end and -1 on an error; both end the loop, so a damaged part yields
    // the text read up to there.
    for (zip_int64_t n; (n = zip_fread(f.get(), buf, sizeof buf)) > 0;)
        text.append(buf, static_cast<std::size_t>(n));
    return text;
}

OutputRows plant_rows(std::size_t count) {
    SourceTable t({"Plant"});
    for (std::size_t i = 0; i < count; ++i) t.append_row(std::vector<std::string_view>{"North"});
    return build_output_rows(t, {}, "Plant", {}, "", {});
}

TEST(Package, EveryPartIsDeflatedUnderAPlainLocalHeader) {
    TempFolder folder;
    const std::string path = folder.file("out.xlsx");
    write_inventory_master(path, plant_rows(500), {}, "Plant", "", {});
    // The names are gathered by walking from header to header, so the full list in the right order
    // also shows that the sizes in the headers match the data.
    std::vector<std::string> names;
    for (const LocalHeader& h : local_headers(file_bytes(path))) {
        names.push_back(h.name);
        EXPECT_EQ(h.method, 8u) << h.name;  // deflate
        // Excel refuses ZIP64 local headers on parts that do not need them.
        EXPECT_EQ(h.version_needed, 20u) << h.name;
        EXPECT_EQ(h.extra_length, 0u) << h.name;
        EXPECT_NE(h.compressed_size, 0xFFFFFFFFu) << h.name;
    }
    const std::vector<std::string> expected = {"[Content_Types].xml",
                                               "_rels/.rels",
                                               "docProps/app.xml",
                                               "docProps/core.xml",
                                               "xl/workbook.xml",
                                               "xl/_rels/workbook.xml.rels",
                                               "xl/worksheets/sheet1.xml",
                                               "xl/worksheets/sheet2.xml",
                                               "xl/styles.xml"};
    EXPECT_EQ(names, expected);
}

TEST(Package, TheFilterRangeIsAlsoTheHiddenFilterName) {
    TempFolder folder;
    const std::string path = folder.file("out.xlsx");
    // Three rows and the heading make 4 lines, and the two additional columns extend the usual
    // ten, A to J, to L.
    write_inventory_master(path, plant_rows(3), {}, "Plant", "", {"Notes", "Extra"});
    EXPECT_NE(part_text(path, "xl/workbook.xml")
                  .find("<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"0\" "
                        "hidden=\"1\">Inventory!$A$1:$L$4</definedName>"),
              std::string::npos);
    write_inventory_master(path, plant_rows(0), {}, "Plant", "", {});
    EXPECT_NE(part_text(path, "xl/workbook.xml").find(">Inventory!$A$1:$J$1<"), std::string::npos);
}

TEST(Package, AWriterFailingWhileTheFileIsWrittenLeavesNothingBehind) {
    TempFolder folder;
    const std::string target = folder.file("out.xlsx");
    std::ofstream(target) << "previous";
    // Chunk 7 fails while other threads are deflating their chunks.
    const std::size_t threads = platform::usable_cores();
    // Enough chunks that stopping early can be told from running to the end: with 4 threads there
    // are 52, while at most 20 calls are allowed below. The 8 in that bound stands for chunks 0 to
    // 7.
    const std::size_t chunks = 8 * threads + 20;
    // Atomic because the chunk writer is called from several threads at once.
    std::atomic<std::size_t> calls = 0;
    auto flaky = [&calls](std::size_t index, std::string& out) {
        ++calls;
        if (index == 7) throw Error("the writer gave up");
        out.append(workbook_detail::CHUNK_SIZE, static_cast<char>('a' + index));
    };
    try {
        save_atomically(target, {}, [&](int fd) {
            // Lives inside the save's writer, so when add throws, the package is destroyed before
            // save_atomically sees the error and cleans up.
            workbook_detail::Package package(fd, 0);
            package.add("big.xml", chunks, flaky);
            package.close();
        });
        FAIL() << "the save went through";
    } catch (const Error& e) {
        // The error thrown on whichever thread ran chunk 7 must reach the caller with its own
        // message.
        EXPECT_EQ(std::string(e.what()), "the writer gave up");
    }
    // The threads stop soon after: at most a window of two chunks per thread
    // beyond the failed one, and one more in each thread's hands.
    EXPECT_LE(calls, 8 + 3 * threads);
    EXPECT_EQ(file_bytes(target), "previous");
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"out.xlsx"});
}

// "Pump 7"-style descriptions and serials that differ on every row.
OutputRows numbered_rows(std::size_t count) {
    SourceTable t({"Plant", "Desc", "SN"});
    for (std::size_t i = 0; i < count; ++i) {
        // The ampersand and angle brackets have to be escaped in the sheet's XML, so reading them
        // back unchanged tests that as well. Row 2 reads "Pump 2 & drive <5831>", as 15838 % 10007
        // is 5831.
        const std::string desc =
            "Pump " + std::to_string(i) + " & drive <" + std::to_string(i * 7919 % 10007) + ">";
        // 1000003 is prime, so the serials stay distinct for any count up to that number.
        const std::string serial = "SN-" + std::to_string(i * 104729 % 1000003);
        t.append_row(std::vector<std::string_view>{"North", desc, serial});
    }
    ColumnMap m{{"Item Description", {"Desc", 100}}, {"Serial Number", {"SN", 100}}};
    return build_output_rows(t, m, "Plant", {}, "", {});
}

// What read_back_columns.py prints for those rows: Sample ID, Item
// Description and Serial Number.
std::string expected_columns(const OutputRows& rows) {
    // Cells are divided by tabs and rows by line ends, which works because numbered_rows puts
    // neither into its texts. The columns are looked up by name and must exist.
    std::string out = "Sample ID\tItem Description\tSerial Number\n";
    for (std::size_t r = 0; r < rows.size(); ++r)
        out += std::to_string(OutputRows::sample_id(r)) + "\t" +
               std::string(rows.cell(r, *rows.column_index("Item Description"))) + "\t" +
               std::string(rows.cell(r, *rows.column_index("Serial Number"))) + "\n";
    return out;
}

// Returns what the command prints on standard output. Failures come back as text too, so a
// comparison with the expected output fails and shows the reason.
std::string command_output(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return "cannot run " + command;
    std::string out;
    char buf[65536];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, pipe)) > 0;) out.append(buf, n);
    // This is the raw wait status, not the exit code: a program that exits with 1 shows up as 256.
    const int status = ::pclose(pipe);
    return status == 0 ? out : out + "\n(exit status " + std::to_string(status) + ")";
}

// Gives the unpacked size of the first sheet. On failure it gives 0, which no case accepts, since
// the size must be strictly greater than a minimum of at least 0.
std::uint64_t sheet_size(const std::string& path) {
    int err = 0;
    std::unique_ptr<zip_t, decltype(&zip_discard)> z(zip_open(path.c_str(), ZIP_RDONLY, &err),
                                                     &zip_discard);
    zip_stat_t st;
    if (!z || zip_stat(z.get(), "xl/worksheets/sheet1.xml", 0, &st) != 0) return 0;
    return st.size;
}

// A sheet of one row, one of a single chunk and one of many, read back by two
// independent readers.
struct ReadBackCase {
    // Also the last part of the test's name, so only letters, digits and underscores may be used.
    const char* name;
    std::size_t rows;
    std::uint64_t min_sheet, max_sheet;  // the sheet's XML, to be sure of the case
};

void PrintTo(const ReadBackCase& c, std::ostream* os) { *os << c.name; }

class ReadBack : public ::testing::TestWithParam<ReadBackCase> {};

constexpr std::uint64_t CHUNK = workbook_detail::CHUNK_SIZE;

// The bounds are multiples of the chunk size. If that size or the XML per row changes so much that
// a case no longer covers what its name says, the size check fails, and the row counts need
// adjusting.
const auto READ_BACK_CASES = ::testing::Values(
    ReadBackCase{"OneRow", 1, 0, CHUNK}, ReadBackCase{"OneChunk", 1500, CHUNK / 2, CHUNK},
    ReadBackCase{"ManyChunks", 40000, 12 * CHUNK, 100 * CHUNK});

TEST_P(ReadBack, OpenpyxlReadsEveryRow) {
    const ReadBackCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("out.xlsx");
    const OutputRows rows = numbered_rows(c.rows);
    write_inventory_master(path, rows, {}, "Plant", "", {});
    const std::uint64_t size = sheet_size(path);
    EXPECT_GT(size, c.min_sheet);
    EXPECT_LT(size, c.max_sheet);
    // The path goes to the shell in single quotes, so it must not contain one itself.
    EXPECT_EQ(command_output(std::string("/usr/bin/python3 ") + KESTRUNE_TEST_TOOLS +
                             "/read_back_columns.py openpyxl '" + path + "'"),
              expected_columns(rows));
}

TEST_P(ReadBack, LibreOfficeReadsEveryRow) {
    // The shell's own lookup decides whether the program is there; its output is discarded and
    // only the status counts.
    if (::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    const ReadBackCase& c = GetParam();
    TempFolder folder;
    const std::string path = folder.file("out.xlsx");
    const OutputRows rows = numbered_rows(c.rows);
    write_inventory_master(path, rows, {}, "Plant", "", {});
    EXPECT_EQ(command_output(std::string("/usr/bin/python3 ") + KESTRUNE_TEST_TOOLS +
                             "/read_back_columns.py libreoffice '" + path + "' '" +
                             folder.path().string() + "'"),
              expected_columns(rows));
}

INSTANTIATE_TEST_SUITE_P(Package, ReadBack, READ_BACK_CASES,
                         [](const auto& info) { return std::string(info.param.name); });

// One byte changed inside the sheet's second chunk: a strict reader must
// refuse the file rather than show other cells.
TEST(Package, ACorruptChunkIsRefusedByAStrictReader) {
    TempFolder folder;
    const std::string path = folder.file("out.xlsx");
    write_inventory_master(path, numbered_rows(20000), {}, "Plant", "", {});
    std::string bytes = file_bytes(path);
    const std::string name = "xl/worksheets/sheet1.xml";
    // In a local header the name comes right after 30 fixed bytes, so stepping back from its first
    // occurrence gives the start of the header. The signature check below confirms that the header
    // was hit.
    const std::size_t header = bytes.find(name) - 30;
    ASSERT_EQ(le(bytes, header, 4), 0x04034b50u);
    // Leaves out an extra field, which EveryPartIsDeflatedUnderAPlainLocalHeader requires to be
    // empty.
    const std::size_t data = header + 30 + name.size();
    // The first chunk ends with a sync flush: an empty stored block, 00 00 FF FF.
    const std::size_t first_end = bytes.find(std::string("\0\0\xff\xff", 4), data);
    // Also catches a marker that was not found, as npos is larger than any offset. A match beyond
    // the sheet's compressed size would belong to another part.
    ASSERT_LT(first_end, data + le(bytes, header + 18, 4));
    // Skips the four marker bytes and goes 500 bytes into the second chunk. Flipping a single bit
    // keeps the file's length and headers valid, so only the data can give the damage away.
    bytes[first_end + 4 + 500] ^= 0x20;
    std::ofstream(path, std::ios::binary) << bytes;

    // testzip reads all entries and compares their checksums. For an intact file it returns None,
    // which is printed as such and matches neither accepted verdict. The script stands in double
    // quotes for the shell and therefore uses only single quotes itself.
    const std::string verdict = command_output(
        "/usr/bin/python3 -c \"import sys, zipfile\n"
        "try:\n"
        "    bad = zipfile.ZipFile(sys.argv[1]).testzip()\n"
        "except Exception as e:\n"
        "    bad = 'refused: ' + type(e).__name__\n"
        "print(bad)\" '" +
        path + "'");
    // testzip names the first damaged entry, or the decoder gives up.
    EXPECT_TRUE(verdict == name + "\n" || verdict.starts_with("refused: ")) << verdict;
}

// openpyxl reads the cells behind a merge as empty whatever they hold, so the
// sheet's XML is read here: Excel and LibreOffice keep such values.
TEST(Package, CellsBehindAMergeHoldNoValue) {
    TempFolder folder;
    const std::string path = folder.file("out.xlsx");
    write_inventory_master(path, plant_rows(1), {}, "Plant", "", {});
    const std::string sheet = part_text(path, "xl/worksheets/sheet2.xml");
    for (const char* row : {"1", "2", "8"}) {
        // The closing quote is part of the search, so that row 1 is not mistaken for row 10.
        const std::size_t start = sheet.find("<row r=\"" + std::string(row) + "\"");
        ASSERT_NE(start, std::string::npos) << row;
        const std::string xml = sheet.substr(start, sheet.find("</row>", start) - start);
        std::size_t cells = 0, values = 0;
        // The blank after the c keeps other elements whose names begin with c from being counted.
        for (std::size_t at = xml.find("<c "); at != std::string::npos;
             at = xml.find("<c ", at + 1))
            ++cells;
        // A cell holds its value either in a v element or as inline text in an is element, so both
        // are counted.
        for (const char* tag : {"<v>", "<is>"})
            for (std::size_t at = xml.find(tag); at != std::string::npos;
                 at = xml.find(tag, at + 1))
                ++values;
        EXPECT_EQ(cells, 7u) << "row " << row;  // A to G, all styled alike
        // Seven cells but one value: the merged cells that are not shown must have a style and
        // nothing else.
        EXPECT_EQ(values, 1u) << "row " << row;
    }
}

}  // namespace
}  // namespace kestrune
