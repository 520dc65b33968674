#include "readers/io/compound_file.hpp"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "readers/io/source_file.hpp"

namespace kestrune {
namespace {

constexpr std::uint32_t MAX_REGULAR_SECTOR = 0xFFFFFFFA;
constexpr std::size_t HEADER_DIFAT_ENTRIES = 109;
constexpr std::size_t ENTRY_BYTES = 128;
constexpr std::size_t NAME_FIELD_BYTES = 64;

std::uint32_t u32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t u16(std::string_view b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                      static_cast<unsigned char>(b[at + 1]) << 8);
}

class CompoundFile {
  public:
    CompoundFile(std::string_view bytes, unsigned shift)
        : bytes_(bytes), sector_bytes_(std::size_t{1} << shift) {}

    // The sector's bytes, or empty when `id` is no sector of this file.
    std::string_view sector(std::uint32_t id) const {
        if (id > MAX_REGULAR_SECTOR) return {};
        const std::uint64_t at = (std::uint64_t{id} + 1) * sector_bytes_;
        if (at + sector_bytes_ > bytes_.size()) return {};
        return bytes_.substr(static_cast<std::size_t>(at), sector_bytes_);
    }
    std::size_t sector_bytes() const { return sector_bytes_; }
    std::size_t sector_count() const { return bytes_.size() / sector_bytes_; }

  private:
    std::string_view bytes_;
    std::size_t sector_bytes_;
};

// A directory entry of an OLE compound file is 128 bytes: the name in UTF-16LE,
// then at byte 64 the name's length in bytes (with its terminator) and at 66
// the entry type. Entries sit in sectors of 512 or 4096 bytes, so they always
// start at a multiple of 128 in the file.
bool is_directory_entry_named(std::string_view entry, std::string_view name) {
    const std::size_t length = u16(entry, NAME_FIELD_BYTES);
    const auto type = static_cast<unsigned char>(entry[66]);
    if (type != 1 && type != 2) return false;  // storage or stream
    if (length != (name.size() + 1) * 2) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (entry[2 * i] != name[i] || entry[2 * i + 1] != '\0') return false;
    return entry[2 * name.size()] == '\0' && entry[2 * name.size() + 1] == '\0';
}

}  // namespace

OleDirectory check_ole_directory(std::string_view bytes) {
    if (bytes.size() < 512) return OleDirectory::cut_short;
    const unsigned shift = u16(bytes, 0x1E);
    if (shift != 9 && shift != 12) return OleDirectory::fits;
    const CompoundFile file(bytes, shift);
    const std::size_t ids_per_sector = file.sector_bytes() / 4;

    // The FAT's own sectors: 109 listed in the header, the rest in the DIFAT chain.
    std::vector<std::uint32_t> fat_sectors;
    for (std::size_t i = 0; i < HEADER_DIFAT_ENTRIES; ++i) {
        const std::uint32_t id = u32(bytes, 0x4C + 4 * i);
        if (id <= MAX_REGULAR_SECTOR) fat_sectors.push_back(id);
    }
    std::uint32_t difat = u32(bytes, 0x44);
    for (std::size_t hops = 0; hops < file.sector_count(); ++hops) {
        std::string_view s = file.sector(difat);
        if (s.empty()) break;
        for (std::size_t i = 0; i + 1 < ids_per_sector; ++i) {
            const std::uint32_t id = u32(s, 4 * i);
            if (id <= MAX_REGULAR_SECTOR) fat_sectors.push_back(id);
        }
        difat = u32(s, file.sector_bytes() - 4);
    }
    auto next_sector = [&](std::uint32_t id) -> std::uint32_t {
        const std::size_t fat_index = id / ids_per_sector;
        if (fat_index >= fat_sectors.size()) return 0xFFFFFFFF;
        std::string_view s = file.sector(fat_sectors[fat_index]);
        return s.empty() ? 0xFFFFFFFF : u32(s, 4 * (id % ids_per_sector));
    };

    // The directory chain; a loop ends after as many hops as there are sectors.
    std::uint32_t dir = u32(bytes, 0x30);
    if (dir <= MAX_REGULAR_SECTOR && file.sector(dir).empty()) return OleDirectory::cut_short;
    for (std::size_t hops = 0; hops < file.sector_count(); ++hops) {
        std::string_view s = file.sector(dir);
        if (s.empty()) break;
        for (std::size_t at = 0; at + ENTRY_BYTES <= s.size(); at += ENTRY_BYTES) {
            if (u16(s, at + NAME_FIELD_BYTES) > NAME_FIELD_BYTES)
                return OleDirectory::name_too_long;
        }
        dir = next_sector(dir);
    }
    return OleDirectory::fits;
}

OleContents sniff_ole_contents(const std::string& path) {
    const std::string bytes = read_file_bytes(path);
    bool workbook = false;
    for (std::size_t at = 0; at + ENTRY_BYTES <= bytes.size(); at += ENTRY_BYTES) {
        std::string_view entry(bytes.data() + at, ENTRY_BYTES);
        if (is_directory_entry_named(entry, "EncryptionInfo") ||
            is_directory_entry_named(entry, "EncryptedPackage"))
            return OleContents::encrypted_package;
        if (is_directory_entry_named(entry, "Workbook") || is_directory_entry_named(entry, "Book"))
            workbook = true;
    }
    return workbook ? OleContents::workbook : OleContents::other_document;
}

}  // namespace kestrune
