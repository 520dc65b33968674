#pragma once
// A zip package (.xlsx, .xlsm, .ods) read entry by entry, streamed, with caps
// on how much it may inflate so that a zip bomb is refused, not unpacked.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct zip;

namespace kestrune {

class WorkProgress;

struct ZipLimits {
    // A million-row register's sheet is well under a gigabyte of XML.
    std::uint64_t max_entry_bytes = std::uint64_t{4} << 30;
    std::uint64_t max_total_bytes = std::uint64_t{8} << 30;
};

class ZipArchive {
  public:
    // Throws kestrune::Error when `path` is not a readable zip file.
    explicit ZipArchive(const std::string& path, ZipLimits limits = {});
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // Entries are found by their part name: without regard to ASCII case,
    // and with backslashes taken for slashes, as some writers name them.
    bool has_entry(const std::string& name) const;

    // Hands the inflated bytes of entry `name` to `on_chunk` piece by piece.
    // Throws kestrune::Error when the entry is missing or damaged, or when it
    // or the whole read so far inflates past the limits.
    void stream_entry(const std::string& name,
                      const std::function<void(const char*, std::size_t)>& on_chunk);

    // From now on every piece streamed checks `progress` for Cancel (throwing
    // Cancelled), so that no part, however slow to read, outlasts it.
    void stop_on_cancel(const WorkProgress* progress) { progress_ = progress; }

  private:
    // Fills by_part_name_; throws kestrune::Error for two entries of one name.
    void index_part_names();
    // The index of entry `name`, or -1.
    std::int64_t find(const std::string& name) const;

    zip* archive_;
    std::unordered_map<std::string, std::uint64_t> by_part_name_;
    ZipLimits limits_;
    std::uint64_t inflated_total_ = 0;
    const WorkProgress* progress_ = nullptr;
};

}  // namespace kestrune
