#pragma once

#include <cstddef>
#include <string_view>

namespace tesmadil::gbk {

// A byte from 0x81 to 0xFE starts a two-byte character and takes the next byte with it,
// whatever that byte is; every other byte is a character of its own.
constexpr bool isLeadByte(unsigned char byte) {
    return byte >= 0x81 && byte <= 0xFE;
}

// Length in bytes of the character that starts at `pos` (pos < text.size()). A lead byte at
// the very end has no partner and is a one-byte character.
constexpr std::size_t charLength(std::string_view text, std::size_t pos) {
    return isLeadByte(static_cast<unsigned char>(text[pos])) && pos + 1 < text.size() ? 2 : 1;
}

// Offset of the last character of a non-empty text, found by walking from the first byte.
std::size_t lastCharStart(std::string_view text);

}  // namespace tesmadil::gbk
