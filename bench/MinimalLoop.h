#pragma once

// The least a table-driven converter does for each character: one lookup of its final form,
// keyed by GBK code (lead << 8 | trail) or by BMP code point for UTF-8, and one copy. No
// presence test and no checks. The minimal converter runs it over pieces of a file; the
// benchmark over a text in memory.
#include <cstddef>
#include <cstring>

namespace tesmadil::bench {

struct MinimalEntry {
    unsigned char length;
    char bytes[15];
};

// Converts [p, end) into `o` and returns the end of what was written; `p` is left at the first
// character that does not fit whole before `end` unless `last`.
inline char* minimalWalk(const MinimalEntry* table, bool utf8, const unsigned char*& p,
                         const unsigned char* end, char* o, bool last) {
    while (p < end) {
        unsigned key = *p;
        std::size_t length = 1;
        if (key >= 0x80) {
            if (utf8) {
                length = key >= 0xF0 ? 4 : key >= 0xE0 ? 3 : 2;
                if (end - p < static_cast<std::ptrdiff_t>(length) && !last) break;
                key = length == 2   ? (key & 0x1F) << 6 | (p[1] & 0x3F)
                      : length == 3 ? (key & 0x0F) << 12 | (p[1] & 0x3F) << 6 | (p[2] & 0x3F)
                                    : 0;
                if (length == 4) {
                    std::memcpy(o, p, 4);
                    o += 4;
                    p += 4;
                    continue;
                }
            } else {
                if (end - p < 2 && !last) break;
                key = key << 8 | p[1];
                length = 2;
            }
        }
        const MinimalEntry& entry = table[key];
        std::memcpy(o, entry.bytes, 15);
        o += entry.length;
        p += length;
    }
    return o;
}

}  // namespace tesmadil::bench
