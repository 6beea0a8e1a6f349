#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tesmadil::kernels {

// A UTF-8 character of two or three bytes at `p`, decoded into `cp`: its length, or 0 for
// anything else (ASCII, four bytes, cut at `end`, or not valid), which the caller takes apart.
inline std::size_t shortUtf8(const unsigned char* p, const unsigned char* end, std::uint32_t& cp) {
    const unsigned c = *p;
    if (c >= 0xE0 && c <= 0xEF && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        const std::uint32_t decoded = (c & 0x0F) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        if (decoded < 0x800 || (decoded >= 0xD800 && decoded <= 0xDFFF)) return 0;
        cp = decoded;
        return 3;
    }
    if (c >= 0xC2 && c <= 0xDF && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
        cp = (c & 0x1F) << 6 | (p[1] & 0x3Fu);
        return 2;
    }
    return 0;
}

// A three-byte UTF-8 character at `p`, four bytes being readable there: checked with one load
// (the lead's top bits, both continuations), then no overlong form and no surrogate. Most of a
// Chinese text is such characters, and the walks take runs of them this way.
inline bool threeByteUtf8(const unsigned char* p, std::uint32_t& cp) {
    std::uint32_t w;
    std::memcpy(&w, p, 4);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap32(w);
    if ((w & 0xC0C0F0u) != 0x8080E0u) return false;
    cp = (w & 0x0Fu) << 12 | (w >> 8 & 0x3Fu) << 6 | (w >> 16 & 0x3Fu);
    return cp >= 0x800 && (cp & 0xF800) != 0xD800;
}

}  // namespace tesmadil::kernels
