#include "core/encoding/CharacterClass.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace tesmadil {

CharClass classOutsideHan(std::uint32_t cp) {
    if (cp == 0) return kNul;
    if ((cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0x1100 && cp < 0x1200) ||
        (cp >= 0x3130 && cp < 0x3190))
        return kHangul;
    if ((cp >= 'a' && cp <= 'z') || cp == ' ') return kLower;
    if ((cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9')) return kUpper;
    if (cp == 0x09 || cp == 0x0A || cp == 0x0D || (cp >= 0x20 && cp < 0x7F)) return kAscii;
    if (cp < 0xA0) return kControl;
    if (cp == 0xB7 || cp == 0xD7 || cp == 0xF7) return kPunct;
    if (cp < 0xC0) return kSymbol;
    if (cp < 0x250) return kLetter;
    if (cp == 0x2C7 || (cp >= 0x2C9 && cp <= 0x2CB) || cp == 0x2D9) return kSymbol;  // tone marks
    if (cp >= 0x370 && cp < 0x500) return kLetter;
    if (cp >= 0x1E00 && cp < 0x1F00) return kLetter;
    if (cp < 0x2000) return kUnlikely;
    if ((cp >= 0x2010 && cp <= 0x2027) || (cp >= 0x2030 && cp <= 0x203B)) return kPunct;
    if ((cp >= 0x2460 && cp < 0x249C) || (cp >= 0x2190 && cp < 0x2194) ||
        (cp >= 0x2500 && cp < 0x2580) || (cp >= 0x25A0 && cp < 0x25D0) || cp == 0x2103 ||
        cp == 0x2116 || cp == 0x2605 || cp == 0x2606)
        return kPunct;
    if (cp < 0x2800) return kSymbol;
    if (cp >= 0x2E80 && cp < 0x2FE0) return kHanExtra;
    if (cp >= 0x3000 && cp < 0x3040) return kPunct;
    if (cp >= 0x3040 && cp < 0x3130) return kKana;
    if (cp >= 0x3190 && cp < 0x31C0) return kKana;
    if (cp >= 0x31C0 && cp < 0x31F0) return kHanExtra;
    if (cp >= 0x31F0 && cp < 0x3200) return kKana;
    if (cp >= 0x3200 && cp < 0x3400) return kSymbol;
    if (cp >= 0x3400 && cp < 0x4DC0) return kHanExtra;
    if (cp >= 0xF900 && cp < 0xFB00) return kHanExtra;
    if (cp >= 0xFE10 && cp < 0xFE20) return kSymbol;
    if (cp >= 0xFE30 && cp < 0xFE70) return kSymbol;
    if (cp >= 0xFF01 && cp < 0xFF66) return kPunct;
    if (cp >= 0xFFE0 && cp < 0xFFE7) return kSymbol;
    if (cp >= 0x20000 && cp < 0x40000) return kHanExtra;
    if (cp >= 0x1F300 && cp < 0x1FB00) return kSymbol;
    return kUnlikely;
}

// The level each two-byte code of an encoding gives the character it reads as: `levels` at
// the BMP code point, the lowest (most common) level where a character has two codes.
namespace {

void markLevels(TextEncoding encoding, unsigned firstLead, unsigned lastLead,
                const std::function<int(unsigned code)>& level, std::uint8_t* levels) {
    char bytes[2];
    for (unsigned lead = firstLead; lead <= lastLead; ++lead) {
        for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
            const int l = level(lead << 8 | trail);
            if (l < 0) continue;
            bytes[0] = static_cast<char>(lead);
            bytes[1] = static_cast<char>(trail);
            const DecodedChar c = decodeChar(encoding, std::string_view(bytes, 2));
            if (c.status == DecodedChar::Ok && c.length == 2 && c.codePoint < 0x10000)
                levels[c.codePoint] = std::min<std::uint8_t>(levels[c.codePoint], static_cast<std::uint8_t>(l));
        }
    }
}

}  // namespace

// Every BMP character's class, made once, from the two standards' levels read back through the
// encodings (a few thousand codes each, not every character looked up).
const std::uint8_t* bmpClasses() {
    static const std::unique_ptr<std::uint8_t[]> classes = [] {
        std::vector<std::uint8_t> simplified(0x10000, 2), traditional(0x10000, 2);
        markLevels(TextEncoding::Gbk, 0xB0, 0xF7,
                   [](unsigned code) {
                       if ((code & 0xFF) < 0xA1) return -1;
                       return code >> 8 <= 0xD7 ? 0 : 1;
                   },
                   simplified.data());
        markLevels(TextEncoding::Big5, 0xA4, 0xF9,
                   [](unsigned code) {
                       if (code >= 0xA440 && code <= 0xC67E) return 0;
                       if (code >= 0xC940 && code <= 0xF9D5) return 1;
                       return -1;
                   },
                   traditional.data());
        std::unique_ptr<std::uint8_t[]> made(new std::uint8_t[0x10000]);
        for (std::uint32_t cp = 0; cp < 0x10000; ++cp) {
            made[cp] = cp < 0x4E00 || cp >= 0xA000
                           ? static_cast<std::uint8_t>(classOutsideHan(cp))
                           : static_cast<std::uint8_t>(kHan + simplified[cp] * kHanLevels + traditional[cp]);
        }
        return made;
    }();
    return classes.get();
}

// Letters and signs of text in Latin, Greek or Cyrillic letters beyond ASCII, as a word or two
// of it holds them: Latin-1's signs, the Latin letters with accents and the modifiers beside
// them (Azerbaijani's ə, Hawaiian's ʻokina, Vietnamese), Greek, Cyrillic, Armenian, Hebrew
// and Arabic, dashes and quotes, the euro.
bool european(std::uint32_t cp) {
    return (cp >= 0xA0 && cp < 0x300 && cp != 0xD7 && cp != 0xF7) || (cp >= 0x370 && cp < 0x500) ||
           (cp >= 0x531 && cp < 0x700) ||
           (cp >= 0x1E00 && cp < 0x1F00) || (cp >= 0x2010 && cp < 0x2028) ||
           (cp >= 0x2030 && cp < 0x203B) || cp == 0x20AC;
}

// Hiragana and katakana, which Chinese text has no use for (but the katakana middle dot and
// the prolonged sound mark, which it borrows).
bool japaneseKana(std::uint32_t cp) {
    return (cp >= 0x3041 && cp < 0x30FB) || (cp >= 0x31F0 && cp < 0x3200) || (cp >= 0xFF66 && cp < 0xFF9E);
}

const std::uint8_t* bmpCharInfo() {
    static const std::unique_ptr<std::uint8_t[]> info = [] {
        const std::uint8_t* classes = bmpClasses();
        std::unique_ptr<std::uint8_t[]> made(new std::uint8_t[0x10000]);
        for (std::uint32_t cp = 0; cp < 0x10000; ++cp) {
            made[cp] = cp >= 0xD800 && cp < 0xE000
                           ? kNoChar
                           : static_cast<std::uint8_t>(classes[cp] | (european(cp) ? kEuropeanBit : 0) |
                                                       (japaneseKana(cp) ? kKanaBit : 0));
        }
        return made;
    }();
    return info.get();
}

namespace {

// Read back through the encoding's own decoding, so that the table says what it says.
std::unique_ptr<std::uint8_t[]> makeTwoByteInfo(TextEncoding encoding) {
    const std::uint8_t* bmp = bmpCharInfo();
    std::unique_ptr<std::uint8_t[]> made(new std::uint8_t[0x8000]);
    for (unsigned lead = 0x80; lead < 0x100; ++lead) {
        for (unsigned trail = 0; trail < 0x100; ++trail) {
            const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            const DecodedChar c = decodeChar(encoding, std::string_view(bytes, 2));
            const bool two = c.status == DecodedChar::Ok && c.length == 2 && c.codePoint >= 0x80 &&
                             c.codePoint < 0x10000;
            made[(lead & 0x7F) << 8 | trail] = two ? bmp[c.codePoint] : kNoChar;
        }
    }
    return made;
}

}  // namespace

const std::uint8_t* twoByteCharInfo(TextEncoding encoding) {
    static const std::unique_ptr<std::uint8_t[]> gbk = makeTwoByteInfo(TextEncoding::Gbk);
    static const std::unique_ptr<std::uint8_t[]> big5 = makeTwoByteInfo(TextEncoding::Big5);
    return encoding == TextEncoding::Big5 ? big5.get() : gbk.get();
}

}  // namespace tesmadil
