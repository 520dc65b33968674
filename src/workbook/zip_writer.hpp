#pragma once
// A zip archive written front to back into an open file, in the plain form
// every spreadsheet application reads: deflated entries, no data
// descriptors and no ZIP64 records (Excel refuses a workbook that has them).
// Internal to the workbook module.
//
// An entry's CRC-32 and sizes are known only once its data is written; they
// are then written into its local header, which is still in the write buffer
// or is patched in place in the file.
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::workbook_detail {

// The largest size or offset a zip without ZIP64 records holds.
inline constexpr std::uint64_t ZIP_LIMIT = 0xFFFFFFFEu;

class ZipWriter {
  public:
    // Writes into `fd` from its current position, which must be the file's
    // start; every entry is stamped with `modified` (local time).
    ZipWriter(int fd, std::time_t modified);

    // Starts the entry `name` (ASCII) with a local header whose CRC-32 and
    // sizes are filled in by end_entry().
    void begin_entry(const std::string& name);

    // Appends deflated data to the open entry.
    void write(std::string_view deflated);

    // Ends the open entry, whose uncompressed data has `size` bytes and the
    // CRC-32 `crc`.
    void end_entry(std::uint32_t crc, std::uint64_t size);

    // Writes the central directory and everything still buffered. Nothing
    // may be added afterwards.
    void finish();

    // Every method throws kestrune::Error when the file cannot be written
    // (naming the reason) or when the archive would grow past ZIP_LIMIT.

  private:
    struct Entry {
        std::string name;
        std::uint64_t offset;  // of the local header
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0, size = 0;
    };

    void put(std::string_view bytes);
    void flush();

    int fd_;
    std::uint16_t dos_time_, dos_date_;
    std::string buffer_;
    std::uint64_t flushed_ = 0;  // bytes already in the file
    std::vector<Entry> entries_;
    bool open_ = false;
};

}  // namespace kestrune::workbook_detail
