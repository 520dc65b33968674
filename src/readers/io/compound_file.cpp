/*
 * Opens a compound file held in memory and returns the streams of its root storage by name. The
 * constructor works in a fixed order, as each step needs the one before: header, FAT, directory,
 * then the mini stream and its own table, and last the root's children. Streams are then looked up
 * among those children and copied out by read_chain, through the FAT or the mini FAT depending on
 * their size. Damage found on the way is thrown as an Error.
 */
#include "readers/io/compound_file.hpp"

#include "error.hpp"
#include "readers/refusals.hpp"
#include "text/ascii.hpp"

namespace kestrune {
namespace {

constexpr std::string_view SIGNATURE = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
// Ids above this are markers such as END_OF_CHAIN, not positions in the file.
constexpr std::uint32_t MAX_REGULAR_SECTOR = 0xFFFFFFFA;
constexpr std::uint32_t END_OF_CHAIN = 0xFFFFFFFE;
constexpr std::uint32_t NO_STREAM = 0xFFFFFFFF;
constexpr std::size_t HEADER_DIFAT_ENTRIES = 109;
constexpr std::size_t ENTRY_BYTES = 128;
constexpr std::size_t NAME_FIELD_BYTES = 64;
constexpr std::size_t MINI_SECTOR_BYTES = 64;
constexpr std::uint64_t MINI_STREAM_CUTOFF = 4096;
constexpr std::uint8_t STORAGE = 1, STREAM = 2, ROOT = 5;

// Reads a little-endian number: the bytes 01 02 00 00 give 513. The casts to unsigned char keep
// bytes from 0x80 up from being sign-extended into the higher bits. The caller makes sure that
// four bytes exist at `at`.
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

[[noreturn]] void refuse_cut_short() {
    throw Error(damaged_workbook_message(
        "the file ends inside its .xls container, so it was probably cut short while being "
        "copied or downloaded."));
}

[[noreturn]] void refuse_broken(const std::string& what) {
    throw Error(damaged_workbook_message("its .xls container is broken (" + what + ")."));
}

// The ids of a chain in `table` from `start`, at most `max_units` of them;
// refuses ids past the table and chains that run in a loop.
std::vector<std::uint32_t> chain_of(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                    std::size_t max_units) {
    std::vector<std::uint32_t> ids;
    std::vector<bool> seen(table.size());
    // Each entry holds the id that follows it: with table {2, END_OF_CHAIN, 1} and start 0 the
    // result is 0, 2, 1. The range test comes before the step that reads table[id]. Reaching
    // max_units ends the walk without an error, so callers that need a full count compare it
    // themselves.
    for (std::uint32_t id = start; id != END_OF_CHAIN && ids.size() < max_units; id = table[id]) {
        if (id >= table.size()) refuse_cut_short();
        if (seen[id]) refuse_broken("a chain of sectors runs in a loop");
        seen[id] = true;
        ids.push_back(id);
    }
    return ids;
}

bool iequals_ascii(std::u16string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Characters beyond ASCII must be ruled out before the cast, which would cut U+0157 down
        // to "W".
        if (a[i] > 0x7F || text::ascii_lower(static_cast<char>(a[i])) != text::ascii_lower(b[i]))
            return false;
    }
    return true;
}

}  // namespace

CompoundFile::CompoundFile(std::string_view bytes) : bytes_(bytes) {
    // 512 bytes cover the fixed header reads that follow, up to the last FAT sector id, which ends
    // at 0x4C + 4 * 109 = 512.
    if (bytes.size() < 512 || !bytes.starts_with(SIGNATURE)) refuse_cut_short();
    const unsigned shift = u16(bytes, 0x1E);
    if (shift != 9 && shift != 12) refuse_broken("its sector size is not one the format has");
    // The header stores the size as a power of two: 9 gives 512 bytes and 12 gives 4096.
    sector_bytes_ = std::size_t{1} << shift;
    fat_ = read_fat();
    read_directory();
    if (entries_.empty() || entries_[0].type != ROOT) refuse_broken("it has no root storage");
    const Entry& root = entries_[0];
    // The root entry's start and size describe the mini stream, which packs the small streams
    // together. When it is empty, mini_fat_ stays empty too, and read_chain refuses a small stream
    // that claims to have contents.
    if (root.size > 0) {
        mini_stream_ = read_chain(fat_, root.start, root.size, sector_bytes_,
                                  [this](std::uint32_t id) { return sector(id); });
        const auto ids = chain_of(fat_, u32(bytes_, 0x3C), fat_.size());
        for (std::uint32_t id : ids) {
            const std::string_view s = sector(id);
            if (s.empty()) refuse_cut_short();
            for (std::size_t at = 0; at < s.size(); at += 4) mini_fat_.push_back(u32(s, at));
        }
    }
    collect_root_children();
}

std::string_view CompoundFile::sector(std::uint32_t id) const {
    if (id > MAX_REGULAR_SECTOR) return {};
    // The header takes the place of one sector, hence the 1: with 512-byte sectors, id 2 starts at
    // byte 1536. The 64-bit sum cannot wrap around. Markers and sectors not wholly inside the file
    // give an empty view, which callers treat as a file cut short.
    const std::uint64_t at = (std::uint64_t{id} + 1) * sector_bytes_;
    if (at + sector_bytes_ > bytes_.size()) return {};
    return bytes_.substr(static_cast<std::size_t>(at), sector_bytes_);
}

std::vector<std::uint32_t> CompoundFile::read_fat() const {
    const std::size_t sector_count = bytes_.size() / sector_bytes_;
    const std::size_t ids_per_sector = sector_bytes_ / 4;
    // The FAT's own sectors: 109 listed in the header, the rest in the DIFAT
    // chain. A file has no more FAT sectors than sectors, which bounds the table.
    std::vector<std::uint32_t> fat_sectors;
    // Unused slots hold markers and are passed over.
    auto note = [&](std::uint32_t id) {
        if (id <= MAX_REGULAR_SECTOR && fat_sectors.size() < sector_count)
            fat_sectors.push_back(id);
    };
    for (std::size_t i = 0; i < HEADER_DIFAT_ENTRIES; ++i) note(u32(bytes_, 0x4C + 4 * i));
    std::uint32_t difat = u32(bytes_, 0x44);
    // The hop limit ends a DIFAT chain that loops back on itself, as this walk keeps no record of
    // visited sectors.
    for (std::size_t hops = 0; difat <= MAX_REGULAR_SECTOR && hops < sector_count; ++hops) {
        const std::string_view s = sector(difat);
        if (s.empty()) refuse_cut_short();
        // The last slot of a DIFAT sector is the link to the next one. A 512-byte sector has 128
        // slots: 127 ids, and the link at byte 508.
        for (std::size_t i = 0; i + 1 < ids_per_sector; ++i) note(u32(s, 4 * i));
        difat = u32(s, sector_bytes_ - 4);
    }
    std::vector<std::uint32_t> fat;
    fat.reserve(fat_sectors.size() * ids_per_sector);
    // The order of the list matters: the sectors are joined so that an entry's index is the sector
    // id it describes. With 512-byte sectors, entry 128 is the first one of the second FAT sector.
    for (std::uint32_t id : fat_sectors) {
        const std::string_view s = sector(id);
        if (s.empty()) refuse_cut_short();
        for (std::size_t at = 0; at < s.size(); at += 4) fat.push_back(u32(s, at));
    }
    return fat;
}

template <typename UnitAt>
std::string CompoundFile::read_chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                                     std::uint64_t size, std::size_t unit, UnitAt unit_at) const {
    // A stream cannot hold more than its table can reach, nor more than the file.
    if (size > std::uint64_t{table.size()} * unit || size > bytes_.size()) refuse_cut_short();
    // Rounds up: 1000 bytes in units of 512 need 2, the second giving 488 bytes. A chain longer
    // than that is accepted and its rest ignored, a shorter one is refused. For size 0 no unit is
    // needed and `start` is never looked at.
    const std::size_t units = static_cast<std::size_t>((size + unit - 1) / unit);
    const auto ids = chain_of(table, start, units);
    if (ids.size() < units) refuse_cut_short();
    std::string out;
    out.reserve(static_cast<std::size_t>(size));
    for (std::uint32_t id : ids) {
        const std::string_view piece = unit_at(id);
        if (piece.size() < unit) refuse_cut_short();
        out.append(piece.substr(0, std::min<std::size_t>(unit, size - out.size())));
    }
    return out;
}

void CompoundFile::read_directory() {
    const bool version_3 = u16(bytes_, 0x1A) == 3;
    const std::uint32_t first = u32(bytes_, 0x30);
    // chain_of would return an empty list if `first` were the end marker; this test refuses that
    // case as well as a sector outside the file.
    if (sector(first).empty()) refuse_cut_short();
    for (std::uint32_t id : chain_of(fat_, first, fat_.size())) {
        const std::string_view s = sector(id);
        if (s.empty()) refuse_cut_short();
        // Unused entries are kept as well, because the tree links name entries by their position.
        // entries_, left_, right_ and child_ grow together and share that index.
        for (std::size_t at = 0; at + ENTRY_BYTES <= s.size(); at += ENTRY_BYTES) {
            const std::string_view e = s.substr(at, ENTRY_BYTES);
            Entry entry;
            entry.type = static_cast<std::uint8_t>(e[66]);
            // An unused entry's fields mean nothing; a used one's name must fit.
            const std::size_t name_bytes = entry.type == 0 ? 0 : u16(e, NAME_FIELD_BYTES);
            if (name_bytes > NAME_FIELD_BYTES)
                throw Error(damaged_workbook_message(
                    "its .xls directory holds a name longer than the format allows."));
            for (std::size_t i = 0; i + 1 < name_bytes; i += 2)
                entry.name += static_cast<char16_t>(u16(e, i));
            // The stored length counts the terminating NUL.
            while (!entry.name.empty() && entry.name.back() == u'\0') entry.name.pop_back();
            entry.start = u32(e, 116);
            // Version 3 files keep only 32 bits of a size; the rest may be junk.
            entry.size = version_3 ? u32(e, 120) : (u32(e, 120) | std::uint64_t{u32(e, 124)} << 32);
            entries_.push_back(std::move(entry));
            left_.push_back(u32(e, 68));
            right_.push_back(u32(e, 72));
            child_.push_back(u32(e, 76));
        }
    }
}

// Walks the tree with a list of its own instead of recursion, so a tree that is one long branch
// cannot exhaust the call stack. Children of nested storages are not followed, which leaves their
// streams out of reach of find.
void CompoundFile::collect_root_children() {
    // The root's children form a tree through their left and right links.
    std::vector<bool> seen(entries_.size());
    std::vector<std::uint32_t> pending{child_[0]};
    while (!pending.empty()) {
        const std::uint32_t id = pending.back();
        pending.pop_back();
        if (id == NO_STREAM) continue;
        // Entry 0 is the root itself, and an entry reached twice means a loop or a shared branch.
        // Refusing both also bounds the walk by the number of entries.
        if (id >= entries_.size() || seen[id] || id == 0)
            refuse_broken("its directory tree is tangled");
        seen[id] = true;
        root_children_.push_back(id);
        pending.push_back(left_[id]);
        pending.push_back(right_[id]);
    }
}

const CompoundFile::Entry* CompoundFile::find(std::string_view name) const {
    for (std::size_t id : root_children_) {
        const Entry& e = entries_[id];
        // Storages match too, so has_entry can report them, while stream returns nullopt for one.
        if ((e.type == STREAM || e.type == STORAGE) && iequals_ascii(e.name, name)) return &e;
    }
    return nullptr;
}

bool CompoundFile::has_entry(std::string_view name) const { return find(name) != nullptr; }

std::optional<std::string> CompoundFile::stream(std::string_view name) const {
    const Entry* e = find(name);
    if (e == nullptr || e->type != STREAM) return std::nullopt;
    // The size alone decides where a stream lives: one of 4095 bytes is in the mini stream, one of
    // 4096 in regular sectors. Its start id must be followed in the matching table.
    if (e->size < MINI_STREAM_CUTOFF) {
        return read_chain(mini_fat_, e->start, e->size, MINI_SECTOR_BYTES,
                          [this](std::uint32_t id) -> std::string_view {
                              // Mini sectors count from the start of the mini stream with no
                              // header before them: id 3 is at byte 192. An id past the end gives
                              // an empty piece, which read_chain refuses.
                              const std::size_t at = std::size_t{id} * MINI_SECTOR_BYTES;
                              if (at + MINI_SECTOR_BYTES > mini_stream_.size()) return {};
                              return std::string_view(mini_stream_).substr(at, MINI_SECTOR_BYTES);
                          });
    }
    return read_chain(fat_, e->start, e->size, sector_bytes_,
                      [this](std::uint32_t id) { return sector(id); });
}

}  // namespace kestrune
