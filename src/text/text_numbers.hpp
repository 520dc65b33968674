#pragma once
// Numbers the distinct texts it is given, 0, 1, 2, … in order of first
// appearance. For the columns of a register where a few texts (plants,
// makes) come back on every row of a million: one flat table of views,
// looked up with a mask instead of a division and without a node per text.
// The texts must stay where they are while the numbering is used.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

namespace kestrune::text {

class TextNumbers {
  public:
    // The number of `text`, and whether it is new (its number is then the
    // count of texts before it).
    std::pair<std::uint32_t, bool> insert(std::string_view text) {
        if (2 * (count_ + 1) > slots_.size()) grow();
        const std::size_t hash = std::hash<std::string_view>{}(text);
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = slots_[at];
            if (!slot.used) {
                slot = {text, hash, static_cast<std::uint32_t>(count_++), true};
                return {slot.number, true};
            }
            if (slot.hash == hash && slot.text == text) return {slot.number, false};
        }
    }

    std::size_t size() const { return count_; }

  private:
    struct Slot {
        std::string_view text;
        std::size_t hash = 0;
        std::uint32_t number = 0;
        bool used = false;
    };

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot{});
        const std::size_t mask = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (!slot.used) continue;
            std::size_t at = slot.hash & mask;
            while (slots_[at].used) at = (at + 1) & mask;
            slots_[at] = slot;
        }
    }

    std::vector<Slot> slots_;
    std::size_t count_ = 0;
};

}  // namespace kestrune::text
