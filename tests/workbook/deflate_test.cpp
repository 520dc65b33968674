// The joined deflate stream of chunks compressed side by side, checked with
// zlib's inflate as an independent decoder, and the zip writer's limits.
#include "workbook/deflate.hpp"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "error.hpp"
#include "workbook/zip_writer.hpp"

namespace kestrune::workbook_detail {
namespace {

// Inflates a raw deflate stream; fails the test unless the stream ends
// exactly at its last byte.
std::string inflated(const std::string& deflated) {
    z_stream z{};
    // Negative window bits make zlib expect a raw deflate stream with no zlib header or trailer;
    // 15 allows the full 32 KB window.
    EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(deflated.data()));
    z.avail_in = static_cast<uInt>(deflated.size());
    std::string out;
    int status = Z_OK;
    // A cut-short stream cannot loop forever: once the input is used up and no progress is
    // possible, inflate returns Z_BUF_ERROR, which ends the loop and fails the status check below.
    while (status == Z_OK) {
        char buffer[65536];
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        // avail_out holds the space left over, so the difference is what this call produced,
        // including a partly filled last buffer.
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    EXPECT_EQ(status, Z_STREAM_END) << "the stream ended early or is damaged";
    EXPECT_EQ(z.avail_in, 0u) << "bytes after the final block";
    inflateEnd(&z);
    return out;
}

// Chunk i: a text that depends on i, of varied length; every seventh is empty.
std::string chunk_text(std::size_t i) {
    // Chunks 3, 10, 17 and so on are empty. With 5 chunks the empty one lies in the middle; with
    // 60, chunk 59 also makes the stream end on an empty chunk.
    if (i % 7 == 3) return {};
    std::string text;
    // The minimum length grows by 3001 bytes per chunk, from 20000 for chunk 0 to 194058 for chunk
    // 58, so chunks finish compressing at different times.
    for (std::size_t n = 0; text.size() < 20000 + i * 3001; ++n)
        text += "<row r=\"" + std::to_string(i * 1000 + n) + "\"><c><v>" +
                std::to_string(n * n % 977) + "</v></c></row>";
    return text;
}

// Chunk counts below and above the thread count are combined with one and four threads. The pieces
// are appended in the order they arrive, so a piece delivered out of turn would change the
// inflated text.
TEST(DeflateChunks, JoinedChunksInflateToTheWholeTextWithItsCrc) {
    for (std::size_t count : {1, 2, 5, 60}) {
        for (std::size_t threads : {1, 4}) {
            std::string expected;
            for (std::size_t i = 0; i < count; ++i) expected += chunk_text(i);
            std::string stream;
            const Deflated d = deflate_chunks(
                count, [](std::size_t i, std::string& out) { out += chunk_text(i); }, threads,
                [&](std::string_view piece) { stream += piece; });
            EXPECT_EQ(inflated(stream), expected) << count << " chunks, " << threads << " threads";
            EXPECT_EQ(d.size, expected.size());
            // One CRC over the whole text must equal the one returned for the separately
            // compressed chunks.
            EXPECT_EQ(d.crc, crc32(0, reinterpret_cast<const Bytef*>(expected.data()),
                                   static_cast<uInt>(expected.size())));
            EXPECT_LT(stream.size(), expected.size() / 3);  // it does compress
        }
    }
}

// One chunk that appends nothing must still yield a terminated stream, because inflated() insists
// on Z_STREAM_END.
TEST(DeflateChunks, AnEmptyPartIsAValidEmptyStream) {
    std::string stream;
    const Deflated d = deflate_chunks(
        1, [](std::size_t, std::string&) {}, 2, [&](std::string_view piece) { stream += piece; });
    EXPECT_EQ(inflated(stream), "");
    EXPECT_EQ(d.size, 0u);
    EXPECT_EQ(d.crc, 0u);
}

// The second argument of crc32_of is the CRC of the bytes before, so a text can be checked in
// pieces, as with zlib's first argument.
TEST(DeflateChunks, CrcContinuesAsZlibsDoes) {
    const std::string a = "Inventory", b(100000, 'x');
    const std::uint32_t expected =
        crc32(crc32(0, reinterpret_cast<const Bytef*>(a.data()), static_cast<uInt>(a.size())),
              reinterpret_cast<const Bytef*>(b.data()), static_cast<uInt>(b.size()));
    EXPECT_EQ(crc32_of(b, crc32_of(a)), expected);
}

TEST(ZipWriter, APartTooLargeForAPlainZipIsRefused) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ZipWriter zip(::fileno(file), 0);
    zip.begin_entry("xl/worksheets/sheet1.xml");
    try {
        // Only the size is claimed here; no data goes into the entry, so the limit is tested
        // without producing 4 GB.
        zip.end_entry(0, ZIP_LIMIT + 1);
        ADD_FAILURE() << "a part of more than 4 GB was accepted";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The workbook would be larger than 4 GB, more than this converter can write. "
                  "Export fewer rows or columns.");
    }
    std::fclose(file);
}

}  // namespace
}  // namespace kestrune::workbook_detail
