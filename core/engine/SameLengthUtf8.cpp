/*
 * Hands whole-block conversion to the best kernel set's sameLengthUtf8 while tests allow it, and
 * takes nothing otherwise.
 */
#include "core/engine/SameLengthUtf8.h"

#include <atomic>

#include "core/kernels/KernelSet.h"

namespace tesmadil {
namespace {

std::atomic<bool> blocksAllowed{true};

}  // namespace

void allowSameLengthUtf8Blocks(bool allowed) {
    // Relaxed order: the flag guards no other memory, and each call reads it afresh.
    blocksAllowed.store(allowed, std::memory_order_relaxed);
}

bool sameLengthUtf8BlocksAvailable() {
    return blocksAllowed.load(std::memory_order_relaxed) &&
           kernels::best().sameLengthUtf8 != nullptr;
}

std::size_t sameLengthUtf8Blocks(const unsigned char* in, std::size_t size, char* out,
                                 const unsigned char* forms) {
    // Zero taken sends the caller's walk through every byte.
    if (!sameLengthUtf8BlocksAvailable()) return 0;
    return kernels::best().sameLengthUtf8(in, size, out, forms);
}

}  // namespace tesmadil
