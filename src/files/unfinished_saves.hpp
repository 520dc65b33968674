#pragma once
// The temporary files of the saves in progress, where
// remove_unfinished_saves() finds them, possibly from a signal handler (or
// a console control handler on Windows): fixed storage and lock-free flags
// only. `Char` is the platform's file-name character, `Capacity` the longest
// name it keeps plus one.
#include <atomic>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace kestrune::files {

template <typename Char, std::size_t Capacity>
class UnfinishedSaves {
  public:
    struct Slot {
        std::atomic<bool> claimed{false};
        std::atomic<bool> listed{false};   // path holds a temporary file's name
        std::atomic<bool> removed{false};  // remove_all() took the file away
        Char path[Capacity];
    };
    static_assert(std::atomic<bool>::is_always_lock_free);

    // A listed file's place in the list, given back when the entry goes:
    // once the file has gone or got its final name.
    class Entry {
      public:
        explicit Entry(Slot* slot) : slot_(slot) {}
        ~Entry() {
            if (!slot_) return;
            slot_->listed = false;
            slot_->claimed = false;
        }
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;

        // Whether remove_all() took the file away.
        bool removed() const { return slot_ && slot_->removed; }

      private:
        Slot* const slot_;
    };

    // Lists `path` for an Entry. With every place taken, or a name too long,
    // there is none (null): only a stop would then leave the file behind.
    Slot* list(std::basic_string_view<Char> path) {
        for (Slot& slot : slots_) {
            if (slot.claimed.exchange(true)) continue;
            if (path.size() >= Capacity) {
                slot.claimed = false;
                return nullptr;
            }
            std::memcpy(slot.path, path.data(), path.size() * sizeof(Char));
            slot.path[path.size()] = Char{};
            slot.removed = false;
            slot.listed = true;
            return &slot;
        }
        return nullptr;
    }

    // `remove(path)` for every listed file; safe in a signal handler when
    // `remove` is.
    template <typename Remove>
    void remove_all(Remove remove) noexcept {
        for (Slot& slot : slots_) {
            if (!slot.listed) continue;
            remove(slot.path);
            slot.removed = true;
            slot.listed = false;
        }
    }

  private:
    Slot slots_[8];
};

}  // namespace kestrune::files
