#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace tesmadil {

// A table of 65,536 entries keyed by a character, all zero bytes when made, starting at a page:
// the walks that look characters up in such a table ran 5% slower when it started elsewhere.
template <class T>
class ZeroedTable {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  public:
    static constexpr std::size_t kSize = 65536;

    // Makes the table, all zero, if it is not made yet.
    void make() {
        if (entries_) return;
        void* const block = ::operator new(kSize * sizeof(T), kPage);
        std::memset(block, 0, kSize * sizeof(T));
        entries_.reset(static_cast<T*>(block));
    }
    void clear() { entries_.reset(); }
    T* data() { return entries_.get(); }
    T& operator[](std::size_t i) { return entries_[i]; }
    const T& operator[](std::size_t i) const { return entries_[i]; }

  private:
    static constexpr std::align_val_t kPage{4096};
    struct Free {
        void operator()(T* p) const { ::operator delete(static_cast<void*>(p), kPage); }
    };
    std::unique_ptr<T[], Free> entries_;
};

}  // namespace tesmadil
