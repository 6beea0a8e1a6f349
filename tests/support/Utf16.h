#pragma once

#include <string>
#include <string_view>

namespace tesmadil::test {

// The UTF-16 bytes of a text, little- or big-endian, without a byte-order mark.
inline std::string utf16(std::u16string_view text, bool littleEndian) {
    std::string bytes;
    for (char16_t unit : text) {
        const auto low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
        bytes += littleEndian ? low : high;
        bytes += littleEndian ? high : low;
    }
    return bytes;
}
inline std::string utf16le(std::u16string_view text) {
    return utf16(text, true);
}
inline std::string utf16be(std::u16string_view text) {
    return utf16(text, false);
}

}  // namespace tesmadil::test
