#pragma once

namespace tesmadil::words {

// The characters words are made of: the CJK ideographs (with their extensions and the
// compatibility block) and 〇. A text is cut into words only within runs of these, so a word
// never spans a line break, a space or a punctuation mark. tools/WordTableGenerator.cpp keeps
// only words made of these.
constexpr bool isHan(char32_t c) {
    return (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x20000 && c <= 0x3FFFF) || c == 0x3007;
}

}  // namespace tesmadil::words
