#pragma once

#include <cstdint>

#include "core/encoding/TextCodec.h"

namespace tesmadil {

// What a character is, as far as its likelihood in Chinese text goes.
enum CharClass : std::uint8_t {
    kAscii,     // ASCII punctuation, tab and line breaks
    kLower,     // a-z and the space, the most of ASCII text
    kUpper,     // A-Z and digits
    kNul,
    kControl,   // other C0 controls, DEL, C1 controls
    kPunct,     // CJK and full-width punctuation, quotes, dashes, the middle dot, and the signs
                // Chinese documents use as such: box drawing, circled numbers, arrows, shapes
    kSymbol,    // Latin-1 signs, arrows, maths, box drawing, enclosed and CJK compatibility signs
    kLetter,    // Latin beyond ASCII, Greek, Cyrillic
    kKana,      // kana and bopomofo
    kHanExtra,  // CJK extension A and beyond, compatibility ideographs, radicals, strokes
    kUnlikely,  // Yi, private use, other scripts, unassigned
    kHangul,    // as unlikely as those in Chinese text, but told apart for Korean
    kHan,       // a unified Han character: kHan + 3 * simplified level + traditional level
};


// Levels of a Han character in either script: 0 common, 1 second level, 2 neither.
inline constexpr int kHanLevels = 3;
inline constexpr int kClassCount = kHan + kHanLevels * kHanLevels;

CharClass classOutsideHan(std::uint32_t cp);
// Every BMP character's class, made once.
const std::uint8_t* bmpClasses();

// Letters and signs of European text beyond ASCII, and Japanese kana (below).
bool european(std::uint32_t cp);
bool japaneseKana(std::uint32_t cp);

// What the detector counts of a character, in one byte: its class, and whether it is one of
// European text's letters and signs and Japanese kana. kNoChar: not one character of this form.
inline constexpr std::uint8_t kClassBits = 0x1F, kEuropeanBit = 0x20, kKanaBit = 0x40, kNoChar = 0xFF;
static_assert(kClassCount <= kClassBits);

// Every BMP character's, made once (surrogates are none).
const std::uint8_t* bmpCharInfo();
// A two-byte code's, by (lead & 0x7F) << 8 | trail, in GBK (and so GB18030's two-byte codes) or
// Big5: kNoChar where the two bytes are not one character of two bytes (ASCII, an invalid code,
// a single byte, a four-byte code's start), which the detector decodes one by one.
const std::uint8_t* twoByteCharInfo(TextEncoding encoding);

}  // namespace tesmadil
