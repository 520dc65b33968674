#pragma once
// Raw deflate (RFC 1951) of a part made of chunks that are generated and
// compressed side by side on several threads, then joined into one stream.
// Internal to the workbook module.
//
// Each chunk is a deflate stream of its own that ends with a sync flush (an
// empty stored block that leaves the stream byte-aligned and unfinished), so
// the compressed chunks can be laid end to end; the last one carries the
// final block. A chunk refers to no text before it, which costs about a
// percent of size at a megabyte a chunk (bench/RESULTS.md).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kestrune::workbook_detail {

// The CRC-32 of the ZIP format (and of gzip) over `data`, continuing `crc`.
std::uint32_t crc32_of(std::string_view data, std::uint32_t crc = 0);

// `input` deflated as one chunk; `last` ends the stream with the final block.
std::string deflate_chunk(std::string_view input, bool last);

// Appends chunk `index` of a part to `out`. Called on several threads at
// once, for different chunks.
using ChunkWriter = std::function<void(std::size_t index, std::string& out)>;

struct Deflated {
    std::uint32_t crc;   // of the whole part
    std::uint64_t size;  // uncompressed
};

// Generates and deflates chunks 0 … count-1 (count >= 1) of a part on
// `threads` threads (as many as the system starts; none: on the calling one) and hands the compressed stream to `sink` in order, on
// the calling thread. At most a few chunks per thread are held at a time.
// An exception from `write` or `sink` comes out as it was, once the threads
// have stopped.
Deflated deflate_chunks(std::size_t count, const ChunkWriter& write, std::size_t threads,
                        const std::function<void(std::string_view)>& sink);

}  // namespace kestrune::workbook_detail
