#pragma once

#include <atomic>
#include <cstddef>
#include <string_view>

namespace tesmadil {

// The temporary files open at this moment, for a signal handler (or Windows' console handler,
// which runs on a thread of its own) to find and remove: fixed slots, each claimed and released
// with an atomic flag, so that no lock or allocation is involved. `Char` is the platform's path
// character; paths of `kLongest` characters or more are not kept.
template <class Char, std::size_t kLongest>
class TemporaryRegistry {
  public:
    // The slot the path went into, or -1 when none was free or the path is too long.
    int add(std::basic_string_view<Char> path) {
        if (path.size() >= kLongest) return -1;
        for (int i = 0; i < kSlots; ++i) {
            bool expected = false;
            if (slots_[i].used.compare_exchange_strong(expected, true)) {
                for (std::size_t k = 0; k < path.size(); ++k)
                    slots_[i].path[k] = path[k];
                slots_[i].path[path.size()] = Char();
                slots_[i].ready.store(true);
                return i;
            }
        }
        return -1;
    }

    void remove(int& slot) {
        if (slot < 0) return;
        slots_[slot].ready.store(false);
        slots_[slot].used.store(false);
        slot = -1;
    }

    // Calls `visit` with each path kept now, as a null-terminated string.
    template <class Visit>
    void forEach(Visit&& visit) const {
        for (const Slot& slot : slots_) {
            if (slot.used.load() && slot.ready.load()) visit(slot.path);
        }
    }

  private:
    static constexpr int kSlots = 8;
    struct Slot {
        std::atomic<bool> used{false};
        std::atomic<bool> ready{false};
        Char path[kLongest]{};
    };
    Slot slots_[kSlots];
};

}  // namespace tesmadil
