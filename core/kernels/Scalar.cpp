/*
 * The scalar kernel set walks UTF-8 and GBK one character at a time and returns where the valid
 * prefix ends. validUtf8Scalar skips ASCII eight bytes at a time, hands two- and three-byte
 * characters to shortUtf8 and checks four-byte ones itself. validGbkScalar takes a byte up to 0x80
 * alone, or a lead byte with its trail. The vector sets call the pointer forms for the bytes their
 * blocks leave. The size forms fill scalarKernels(), whose sameLengthUtf8 is null.
 */
#include "core/kernels/Scalar.h"

#include <cstdint>
#include <cstring>

#include "core/kernels/KernelSet.h"
#include "core/kernels/Sets.h"
#include "core/kernels/Utf8Steps.h"

namespace tesmadil::kernels {
namespace {

// The length of the UTF-8 character at `p` if it is whole and valid before `end`, else 0.
std::size_t utf8CharLength(const unsigned char* p, const unsigned char* end) {
    std::uint32_t cp = 0;
    if (const std::size_t length = shortUtf8(p, end, cp)) return length;
    // Four bytes: no overlong form, nothing beyond U+10FFFF.
    const unsigned c = *p;
    if (c < 0xF0 || c > 0xF4 || end - p < 4) return 0;
    cp = c & 0x07;
    for (int i = 1; i < 4; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = cp << 6 | (p[i] & 0x3Fu);
    }
    // F0 80 80 80 decodes to 0, an overlong form, and F4 90 80 80 decodes to 0x110000: both give
    // 0.
    return cp >= 0x10000 && cp <= 0x10FFFF ? 4 : 0;
}

std::size_t validUtf8(const unsigned char* p, std::size_t size) {
    return static_cast<std::size_t>(validUtf8Scalar(p, p + size) - p);
}

std::size_t validGbk(const unsigned char* p, std::size_t size) {
    return static_cast<std::size_t>(validGbkScalar(p, p + size) - p);
}

}  // namespace

const unsigned char* validUtf8Scalar(const unsigned char* p, const unsigned char* end) {
    while (p < end) {
        // ASCII eight bytes at a time.
        for (std::uint64_t w; end - p >= 8; p += 8) {
            std::memcpy(&w, p, 8);
            // Any byte with its top bit set ends the fast skip, and the byte loop below finds
            // which one it is.
            if (w & 0x8080808080808080u) break;
        }
        if (p >= end) break;
        if (*p < 0x80) {
            ++p;
            continue;
        }
        const std::size_t length = utf8CharLength(p, end);
        // A length of 0 means a byte that starts no character or a character cut at `end`, so the
        // walk stops before it.
        if (length == 0) break;
        p += length;
    }
    return p;
}

const unsigned char* validGbkScalar(const unsigned char* p, const unsigned char* end) {
    while (p < end) {
        const unsigned c = *p;
        if (c <= 0x80) {
            ++p;
            continue;
        }
        // 0xFF never leads, and a lead as the last byte is a character cut at the end.
        if (c == 0xFF || end - p < 2) break;
        const unsigned trail = p[1];
        // This leaves the trail ranges 0x40-0x7E and 0x80-0xFE.
        if (trail < 0x40 || trail == 0x7F || trail == 0xFF) break;
        p += 2;
    }
    return p;
}

const KernelSet& scalarKernels() {
    static constexpr KernelSet set{"scalar", validUtf8, validGbk, nullptr};
    return set;
}

}  // namespace tesmadil::kernels
