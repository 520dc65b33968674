#include "workbook/package.hpp"

#include <algorithm>

#include "platform/cpu_count.hpp"

namespace kestrune::workbook_detail {

namespace {

// Each thread holds a few megabytes (its chunk, its output, ISA-L's tables):
// more than this many would make memory grow with the machine.
constexpr std::size_t MAX_THREADS = 16;

}  // namespace

Package::Package(int fd, std::time_t modified) : zip_(fd, modified) {}

void Package::add(const std::string& name, std::size_t chunks, const ChunkWriter& write) {
    zip_.begin_entry(name);
    const Deflated part = deflate_chunks(chunks, write, std::min(platform::usable_cores(), MAX_THREADS),
                                         [this](std::string_view d) { zip_.write(d); });
    zip_.end_entry(part.crc, part.size);
}

void Package::add(const std::string& name, std::string_view text) {
    zip_.begin_entry(name);
    zip_.write(deflate_chunk(text, true));
    zip_.end_entry(crc32_of(text), text.size());
}

void Package::close() { zip_.finish(); }

}  // namespace kestrune::workbook_detail
