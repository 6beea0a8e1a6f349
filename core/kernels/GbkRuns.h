#pragma once

#include <cstddef>
#include <cstdint>

namespace tesmadil::kernels {
namespace {

// Which bytes of a block of 64 fall in GBK's ranges, one bit a byte: found in vector registers
// by each instruction set's file, combined by gbkRunBlocks below.
struct GbkMasks {
    std::uint64_t lead = 0, trailAfter = 0, never = 0;  // 0x81-0xFE; 0x40-0x7E or 0x80; 0xFF
};

// GBK in blocks of 64 bytes: a lead byte takes the next byte whatever it is, so in a run of
// lead-range bytes every other one is a lead, counted from the run's start, and the byte after
// a run of odd length is the last lead's trail, which must then be one. The runs' parities are
// found with one addition, as simdjson finds backslashes that escape (Langdale and Lemire,
// "Parsing gigabytes of JSON per second", 2019). Returns a character boundary with only valid
// characters before it. `masks(p)` gives a block's masks.
template <class Masks>
inline std::size_t gbkRunBlocks(const unsigned char* p, std::size_t size, Masks&& masks) {
    constexpr std::uint64_t even = 0x5555555555555555u, odd = ~even;
    std::uint64_t carried = 0;  // the block before ended with a lead byte whose trail is here
    std::size_t at = 0;
    for (; at + 64 <= size; at += 64) {
        const GbkMasks m = masks(p + at);
        const std::uint64_t starts = m.lead & ~(m.lead << 1);
        const std::uint64_t evenStartMask = even ^ carried;
        const std::uint64_t evenStarts = starts & evenStartMask, oddStarts = starts & ~evenStartMask;
        const std::uint64_t evenCarries = m.lead + evenStarts;
        std::uint64_t oddCarries = 0;
        const bool carriesOut = __builtin_add_overflow(m.lead, oddStarts, &oddCarries);
        oddCarries |= carried;
        const std::uint64_t oddEnds = ((evenCarries & ~m.lead) & odd) | ((oddCarries & ~m.lead) & even);
        // The trails that follow a run, and the byte that is never anything.
        if ((oddEnds & ~m.trailAfter) | m.never) break;
        carried = carriesOut ? 1 : 0;
    }
    return at - static_cast<std::size_t>(carried);
}

}  // namespace
}  // namespace tesmadil::kernels
