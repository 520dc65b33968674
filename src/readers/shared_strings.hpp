#pragma once
// The shared texts of a workbook (.xlsx, .xls, .xlsb), in one arena.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/sheet_builder.hpp"
#include "error.hpp"

namespace kestrune {

// The workbook's shared texts, in one arena. Held whole while the sheet is
// read, so they get the same cap as the table's text.
class SharedStrings {
  public:
    void add(std::string_view s) {
        check_room(s.size());
        arena_.append(s);
        ends_.push_back(arena_.size());
    }
    void append(const SharedStrings& later) {
        check_room(later.arena_.size());
        const std::size_t shift = arena_.size();
        arena_.append(later.arena_);
        for (std::size_t end : later.ends_) ends_.push_back(shift + end);
    }
    std::size_t size() const { return ends_.size(); }
    std::string_view at(std::size_t i) const {
        const std::size_t begin = i == 0 ? 0 : ends_[i - 1];
        return std::string_view(arena_).substr(begin, ends_[i] - begin);
    }

  private:
    void check_room(std::size_t more) const {
        if (arena_.size() + more <= MAX_TABLE_TEXT_BYTES) return;
        throw Error("The workbook holds more than " + std::to_string(MAX_TABLE_TEXT_BYTES >> 20) +
                    " MB of shared text, more than this program can hold. Split the file into "
                    "smaller parts.");
    }

    std::string arena_;
    std::vector<std::size_t> ends_;
};

}  // namespace kestrune
