#pragma once
// The shared texts of a workbook (.xlsx, .xls, .xlsb), in one arena.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "error.hpp"
#include "readers/refusals.hpp"
#include "readers/table_limits.hpp"
#include "text/number_text.hpp"

namespace kestrune {

// The workbook's shared texts, in one arena. Held whole while the sheet is
// read, so they get the same cap as the table's text, and MAX_SHARED_TEXTS.
class SharedStrings {
  public:
    explicit SharedStrings(std::uint64_t max_text_bytes)
        : max_text_bytes_(std::min<std::uint64_t>(max_text_bytes, UINT32_MAX)) {}

    void add(std::string_view s) {
        check_room(1, s.size());
        arena_.append(s);
        ends_.push_back(static_cast<std::uint32_t>(arena_.size()));
    }
    void append(SharedStrings&& later) {
        if (ends_.empty()) {
            arena_ = std::move(later.arena_);
            ends_ = std::move(later.ends_);
            return;
        }
        check_room(later.ends_.size(), later.arena_.size());
        const auto shift = static_cast<std::uint32_t>(arena_.size());
        arena_.append(later.arena_);
        for (std::uint32_t end : later.ends_) ends_.push_back(shift + end);
    }
    std::size_t size() const { return ends_.size(); }
    std::string_view at(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(arena_).substr(begin, ends_[i] - begin);
    }

  private:
    void check_room(std::size_t more_items, std::size_t more_bytes) const {
        if (ends_.size() + more_items > MAX_SHARED_TEXTS) {
            throw Error(too_large_message("The workbook holds more than " +
                                          text::with_thousands(MAX_SHARED_TEXTS) +
                                          " shared texts, more than this program can hold."));
        }
        if (arena_.size() + more_bytes <= max_text_bytes_) return;
        throw Error(too_large_message("The workbook holds more than " +
                                      std::to_string(max_text_bytes_ >> 20) +
                                      " MB of shared text, more than this program can hold."));
    }

    std::uint64_t max_text_bytes_;
    std::string arena_;
    std::vector<std::uint32_t> ends_;  // the arena stays below 4 GB
};

}  // namespace kestrune
