#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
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

    // Makes the table, all zero, if it is not made yet. A block this large comes from calloc
    // as fresh pages of zeros, which the system fills only where the table is touched: a short
    // text touches a few of them, not all 64 or more.
    void make() {
        if (block_) return;
        void* const block = std::calloc(1, kSize * sizeof(T) + kPage);
        if (!block) throw std::bad_alloc();
        block_.reset(block);
        const auto at = reinterpret_cast<std::uintptr_t>(block);
        entries_ = reinterpret_cast<T*>((at + kPage - 1) / kPage * kPage);
    }
    void clear() {
        block_.reset();
        entries_ = nullptr;
    }
    T* data() { return entries_; }
    T& operator[](std::size_t i) { return entries_[i]; }
    const T& operator[](std::size_t i) const { return entries_[i]; }

  private:
    static constexpr std::size_t kPage = 4096;
    struct Free {
        void operator()(void* p) const { std::free(p); }
    };
    std::unique_ptr<void, Free> block_;
    T* entries_ = nullptr;  // within block_, at a page
};

}  // namespace tesmadil
