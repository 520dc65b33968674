#pragma once
// The compound-file container (OLE2) of .xls workbooks and of encrypted Office
// packages: its directory and the streams in its root storage.
//
// Every chain a file declares is checked against the file's own size before it
// is followed, so a damaged or hostile file costs at most a few times its
// size in memory and is refused rather than misread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

class CompoundFile {
  public:
    // Reads the header, the sector tables and the directory of the whole
    // file `bytes` (which must outlive this object). Throws kestrune::Error
    // when they are damaged.
    explicit CompoundFile(std::string_view bytes);

    // True when the root storage holds an entry of that name. Names compare
    // without regard to the case of ASCII letters, as the format says.
    bool has_entry(std::string_view name) const;

    // The contents of the stream of that name in the root storage, nullopt
    // when there is none. Throws kestrune::Error when its chain is damaged.
    std::optional<std::string> stream(std::string_view name) const;

  private:
    struct Entry {
        std::u16string name;
        std::uint8_t type;
        std::uint32_t start;
        std::uint64_t size;
    };

    std::string_view sector(std::uint32_t id) const;
    std::vector<std::uint32_t> read_fat() const;
    // The bytes of the chain from `start` in `table`, `size` of them, in
    // units of `unit` bytes taken by `unit_at`.
    template <typename UnitAt>
    std::string read_chain(const std::vector<std::uint32_t>& table, std::uint32_t start,
                           std::uint64_t size, std::size_t unit, UnitAt unit_at) const;
    void read_directory();
    void collect_root_children();
    const Entry* find(std::string_view name) const;

    std::string_view bytes_;
    std::size_t sector_bytes_ = 512;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> mini_fat_;
    std::string mini_stream_;
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> left_, right_, child_;
    std::vector<std::size_t> root_children_;
};

}  // namespace kestrune
