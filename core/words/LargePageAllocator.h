#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#endif

namespace tesmadil::words {

// Memory for the tables that a walk reads at random: megabytes, where a page of 4 KB each would
// cost the processor a page-table walk on nearly every read. On Linux a block of 2 MB or more is
// placed on 2 MB boundaries and asked for in large pages before it is first touched; elsewhere,
// or when the system declines, it is ordinary memory.
template <class T>
struct LargePageAllocator {
    using value_type = T;
    static constexpr std::size_t kLargePage = std::size_t{2} << 20;

    LargePageAllocator() = default;
    template <class U>
    LargePageAllocator(const LargePageAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(MADV_HUGEPAGE)
        if (bytes >= kLargePage) {
            const std::size_t rounded = (bytes + kLargePage - 1) / kLargePage * kLargePage;
            void* p = std::aligned_alloc(kLargePage, rounded);
            if (p == nullptr) throw std::bad_alloc();
            ::madvise(p, rounded, MADV_HUGEPAGE);
            return static_cast<T*>(p);
        }
#endif
        return static_cast<T*>(::operator new(bytes));
    }
    void deallocate(T* p, std::size_t n) noexcept {
#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(MADV_HUGEPAGE)
        if (n * sizeof(T) >= kLargePage) {
            std::free(p);
            return;
        }
#endif
        (void)n;
        ::operator delete(p);
    }
    template <class U>
    bool operator==(const LargePageAllocator<U>&) const noexcept { return true; }
};

}  // namespace tesmadil::words
