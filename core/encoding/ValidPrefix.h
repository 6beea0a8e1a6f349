#pragma once

#include <cstddef>
#include <string_view>

namespace tesmadil {

// How many bytes at the start of a piece are whole, valid characters: the part of a text's
// check that needs no character taken apart. Each stops before a character cut at the end of
// the piece or the first bytes that are no character, which the caller's general walk then
// judges (and reports). Where the processor has them, whole blocks are checked at once in
// vector registers (core/kernels).

// UTF-8 of every length: no overlong form, no surrogate, nothing beyond U+10FFFF.
std::size_t validUtf8Prefix(std::string_view piece);

// GBK as code page 936 reads it: bytes 0x00-0x80 alone, and a lead byte 0x81-0xFE with a trail
// byte 0x40-0x7E or 0x80-0xFE (every such pair is a character of the table).
std::size_t validGbkPrefix(std::string_view piece);

// The same, one character at a time, as processors without the vector instructions run them.
std::size_t validUtf8PrefixOneByOne(std::string_view piece);
std::size_t validGbkPrefixOneByOne(std::string_view piece);

}  // namespace tesmadil
