/*
 * Writes a ZIP archive to a file descriptor from data that is already deflated. The calls go
 * begin_entry(), write() as often as needed and end_entry() for one entry after another, then
 * finish() for the central directory. Output passes through put() into a buffer that flush()
 * appends to the file, and flushed_ plus the buffer's size is the current position in the archive.
 * CRC and sizes are known only at an entry's end, so its header is first written with zeros and
 * filled in afterwards.
 */
#include "workbook/zip_writer.hpp"

#include <unistd.h>

#include <cassert>
#include <cerrno>

#include "error.hpp"
#include "platform/positional_write.hpp"
#include "files/atomic_save.hpp"

namespace kestrune::workbook_detail {

namespace {

// The fill level at which put() flushes, not a cap: the buffer may grow past it by the last piece
// added.
constexpr std::size_t BUFFER_SIZE = 1 << 20;
constexpr std::uint16_t VERSION = 20;  // 2.0: deflate
constexpr std::uint16_t DEFLATED = 8;
// The entry count is a 16-bit field in which 0xFFFF is reserved to announce ZIP64.
constexpr std::size_t MAX_ENTRIES = 0xFFFE;
// In the local header: where the CRC-32, then the two sizes, are.
constexpr std::size_t CRC_AT = 14;

// Low byte first, as ZIP demands; bits above the 16th are dropped, so callers must pass values
// that fit.
void le16(std::string& out, std::uint64_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void le32(std::string& out, std::uint64_t v) {
    le16(out, v & 0xFFFF);
    le16(out, (v >> 16) & 0xFFFF);
}

[[noreturn]] void too_large() {
    throw Error(
        "The workbook would be larger than 4 GB, more than this converter can write. Export "
        "fewer rows or columns.");
}

[[noreturn]] void write_failed(int err) {
    throw Error("The workbook could not be written: " + failure_reason(err));
}

void write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes is reported as a full disk, as retrying it could loop forever.
        if (n <= 0) write_failed(n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Fills in bytes at an absolute offset. The file's own position must stay at the end, where
// write_all() goes on appending.
void pwrite_all(int fd, std::string_view bytes, std::uint64_t at) {
    while (!bytes.empty()) {
        const auto n = platform::write_at(fd, bytes.data(), bytes.size(), at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) write_failed(n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
        at += static_cast<std::uint64_t>(n);
    }
}

}  // namespace

// Offsets are counted from 0, so `fd` must stand at the start of the file.
ZipWriter::ZipWriter(int fd, std::time_t modified) : fd_(fd) {
    std::tm t{};
    ::localtime_r(&modified, &t);
    if (t.tm_year < 80) {  // DOS starts in 1980
        t = std::tm{};
        t.tm_mday = 1;
        t.tm_year = 80;
    }
    // DOS time has 5 bits for seconds and counts them in twos: 13:45:31 is 13 << 11 | 45 << 5 | 15
    // = 28079.
    dos_time_ = static_cast<std::uint16_t>(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    // 5 March 2024 is 44 << 9 | 3 << 5 | 5 = 22629, with years counted from 1980 and months from
    // 1.
    dos_date_ = static_cast<std::uint16_t>((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    buffer_.reserve(BUFFER_SIZE + BUFFER_SIZE / 2);
}

void ZipWriter::put(std::string_view bytes) {
    // Checked before appending. Headers and the directory come through here too, so the limit
    // covers the whole archive.
    if (flushed_ + buffer_.size() + bytes.size() > ZIP_LIMIT) too_large();
    buffer_ += bytes;
    if (buffer_.size() >= BUFFER_SIZE) flush();
}

void ZipWriter::flush() {
    write_all(fd_, buffer_);
    // Advances only after the write has succeeded and always by the whole buffer, so flushed_ is
    // the file offset of the buffer's first byte.
    flushed_ += buffer_.size();
    buffer_.clear();
}

void ZipWriter::begin_entry(const std::string& name) {
    assert(!open_);
    if (entries_.size() == MAX_ENTRIES) too_large();
    // Taken before the header is added: the directory and end_entry() both need the offset where
    // the header starts.
    entries_.push_back({name, flushed_ + buffer_.size()});
    std::string header;
    le32(header, 0x04034b50);
    le16(header, VERSION);
    le16(header, 0);  // flags: sizes in this header, no data descriptor
    le16(header, DEFLATED);
    le16(header, dos_time_);
    le16(header, dos_date_);
    le32(header, 0);  // CRC-32 and sizes: see end_entry()
    le32(header, 0);
    le32(header, 0);
    le16(header, name.size());
    le16(header, 0);  // no extra field
    header += name;
    put(header);
    open_ = true;
}

void ZipWriter::write(std::string_view deflated) {
    assert(open_);
    entries_.back().compressed += deflated.size();
    put(deflated);
}

// `crc` and `size` describe the data before compression; the compressed size was summed up by
// write().
void ZipWriter::end_entry(std::uint32_t crc, std::uint64_t size) {
    assert(open_);
    open_ = false;
    Entry& entry = entries_.back();
    if (size > ZIP_LIMIT) too_large();
    entry.crc = crc;
    entry.size = size;
    std::string fields;
    le32(fields, crc);
    le32(fields, entry.compressed);
    le32(fields, size);
    const std::uint64_t at = entry.offset + CRC_AT;
    // The header went in as one piece and a flush empties the whole buffer, so the 12 bytes are
    // either all buffered or all in the file. For an entry at 1000 they start at 1014: with
    // nothing flushed they are replaced in the buffer, otherwise in the file.
    if (at >= flushed_)
        buffer_.replace(static_cast<std::size_t>(at - flushed_), fields.size(), fields);
    else
        pwrite_all(fd_, fields, at);
}

void ZipWriter::finish() {
    assert(!open_);
    const std::uint64_t directory_at = flushed_ + buffer_.size();
    std::string directory;
    // Repeats what the local headers say and adds where each one starts, which is how readers find
    // the entries.
    for (const Entry& e : entries_) {
        le32(directory, 0x02014b50);
        le16(directory, VERSION);  // made by: MS-DOS attributes, version 2.0
        le16(directory, VERSION);
        le16(directory, 0);
        le16(directory, DEFLATED);
        le16(directory, dos_time_);
        le16(directory, dos_date_);
        le32(directory, e.crc);
        le32(directory, e.compressed);
        le32(directory, e.size);
        le16(directory, e.name.size());
        le16(directory, 0);  // extra field
        le16(directory, 0);  // comment
        le16(directory, 0);  // disk
        le16(directory, 0);  // internal attributes
        le32(directory, 0);  // external attributes
        le32(directory, e.offset);
        directory += e.name;
    }
    // Taken before the end record joins the same string, as the size must not include that record.
    const std::uint64_t directory_size = directory.size();
    le32(directory, 0x06054b50);
    le16(directory, 0);
    le16(directory, 0);
    // The count appears twice: entries on this disk and entries in total, the same for an archive
    // in one piece.
    le16(directory, entries_.size());
    le16(directory, entries_.size());
    le32(directory, directory_size);
    le32(directory, directory_at);
    le16(directory, 0);  // comment
    put(directory);
    flush();
}

}  // namespace kestrune::workbook_detail
