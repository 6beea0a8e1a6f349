#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace tesmadil {

// A table of 65,536 entries that reads as all zero bytes until written, made without being
// cleared: calloc takes a block that large as fresh pages from the system, so only the pages a
// text reaches are ever touched. Tables keyed by a character cost a small text almost nothing.
template <class T>
class ZeroedTable {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  public:
    static constexpr std::size_t kSize = 65536;

    bool empty() const { return !entries_; }
    // Makes the table, all zero, if it is not made yet.
    void make() {
        if (entries_) return;
        entries_.reset(static_cast<T*>(std::calloc(kSize, sizeof(T))));
        if (!entries_) throw std::bad_alloc();
    }
    void clear() { entries_.reset(); }
    T* data() { return entries_.get(); }
    const T* data() const { return entries_.get(); }
    T& operator[](std::size_t i) { return entries_[i]; }
    const T& operator[](std::size_t i) const { return entries_[i]; }

  private:
    struct Free {
        void operator()(T* p) const { std::free(p); }
    };
    std::unique_ptr<T[], Free> entries_;
};

}  // namespace tesmadil
