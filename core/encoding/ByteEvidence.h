#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tesmadil {

// Texts this program does not convert, told by their bytes: other East Asian encodings, 8-bit
// encodings, the 7-bit Chinese ones, and data that is no text at all; and a text in two
// encodings, a part of it UTF-8.
enum class ForeignText { EucKr, EucJp, ShiftJis, Japanese, Korean, EightBit, Hz, Iso2022, Binary, Utf8Part };

// "Korean text in EUC-KR", "binary data": what the text looks like, for messages.
std::string_view foreignTextName(ForeignText kind);

// What the bytes of a text's first part show of the encodings that are not read here: counted
// byte by byte over pieces cut anywhere. No table is needed: each of those encodings is known
// by where its bytes fall.
class ByteEvidence {
  public:
    void feed(std::string_view piece);

    // 7-bit encodings: ISO-2022's escapes (ESC $, ESC ( and SO) and HZ's ~{ ... ~} spans.
    bool iso2022() const { return escapes_ > 0 && high_ == 0; }
    bool hz() const { return hzSpans_ > 0 && high_ == 0; }
    // NUL and other control bytes than tab, line breaks, form feed and escape.
    bool binary() const { return (nul_ + controls_) * 100 > bytes_ && nul_ + controls_ >= 4; }
    // Korean in EUC-KR (or its Windows form): two-byte characters in the Hangul rows only, a
    // quarter of them among Korean's commonest syllables (two thirds of Korean text, one
    // character in 150 of Chinese text read as GBK).
    bool eucKr() const;
    // Japanese in EUC-JP: EUC throughout, and kana (rows A4 and A5, where GB2312 has them
    // too) a third of its characters (four at least), or an eighth of a longer text's. Big5's
    // common characters in those rows often have a trail byte below A1, which EUC has not, or
    // come beside ones in rows A9-AF, which EUC-JP leaves empty.
    bool eucJp() const {
        return (eucInvalid_ + eucJpEmpty_) * 20 <= eucPairs_ &&
               ((eucKana_ >= 4 && eucKana_ * 3 >= eucPairs_) || (eucKana_ >= 8 && eucKana_ * 8 >= eucPairs_));
    }
    // Japanese in Shift_JIS: valid throughout, and kana a fifth of its two-byte characters, or
    // an eighth of a longer text's.
    bool shiftJis() const;
    // An 8-bit encoding: a lone byte beyond ASCII inside ASCII words (Latin letters with
    // accents, können), or words of bytes that all fall among an 8-bit alphabet's letters.
    // `big5`: the text reads as Big5, whose trail bytes are often letters.
    bool eightBit(bool big5) const;
    // Korean in EUC-KR with few of the commonest syllables (names, terms): a dozen two-byte
    // characters or more, all in the Hangul rows, in words set apart by ASCII. Chinese text
    // read so has about half its characters in those rows, and signs in the rows before.
    bool eucKrWords() const {
        return eucHangul_ >= 12 && eucPairs_ == eucHangul_ && eucInvalid_ == 0 && highRuns_ >= 3;
    }
    // Bytes beyond ASCII in pairs that nearly all fall among an 8-bit alphabet's letters
    // (C0-FF), at least `least` of them: a GBK character's two bytes do one time in three.
    // `most`: the share in tenths (a capital of ISO-8859-5 falls below C0).
    bool alphabetic(std::uint64_t least, std::uint64_t most = 9) const {
        return alphabetPairs_ >= least && alphabetPairs_ * 10 >= highPairs_ * most;
    }
    // Valid Shift_JIS throughout, with a few two-byte characters.
    bool shiftJisValid() const { return sjisInvalid_ == 0 && sjisPairs_ >= 2; }
    // ASCII's letters.
    std::uint64_t asciiLetters() const { return letters_; }
    // An 8-bit text's bytes: sixteen or more, with no NUL and no control byte.
    bool eightBitBytes() const { return bytes_ >= 16 && nul_ == 0 && controls_ == 0; }
    // Words of ASCII letters set apart by spaces or lines: half the bytes letters, a space or
    // line break in sixteen.
    bool words() const { return letters_ * 2 >= bytes_ && spaces_ * 16 >= bytes_; }
    // Printable ASCII bytes mostly, and no NUL: read as UTF-16, such bytes give Han characters
    // made of two letters, where UTF-16 text has a NUL in each ASCII character, or many bytes
    // beyond ASCII in its Han characters.
    bool mostlyAscii() const {
        // Common Han characters' high bytes are often printable too (的 is 76 84), their low
        // bytes seldom: bounds below which real UTF-16 text falls.
        if (nul_ > 0 || bytes_ < 16) return false;
        const std::uint64_t units = bytes_ / 2;
        return printable_ * 8 >= bytes_ * 7 || (units >= 16 && printableUnits_ * 10 >= units * 6) ||
               (units < 16 && printableUnits_ * 8 >= units * 5 && words());
    }
    // Few bytes beyond ASCII, as in European text in an 8-bit encoding (a fifth at most).
    bool sparseHigh() const { return high_ > 0 && high_ * 5 < bytes_; }
    // A quarter at most.
    bool fewHigh() const { return high_ > 0 && high_ * 4 <= bytes_; }

    // What a block of a few kilobytes, counted alone, plainly is: Korean or Japanese in their
    // encodings, or an 8-bit alphabet's words, by the tests above with more of their evidence
    // than a short text needs, so that no block of Chinese text is taken for one.
    std::optional<ForeignText> foreignBlock() const;

  private:
    void count(std::string_view piece);
    void countBytes(const unsigned char* p, std::size_t n);
    std::size_t countHighRun(const unsigned char* p, std::size_t at, std::size_t n);

    std::uint64_t bytes_ = 0, high_ = 0, nul_ = 0, controls_ = 0, letters_ = 0, printable_ = 0, spaces_ = 0;
    std::uint64_t printableUnits_ = 0;  // two-byte units from the start with both bytes printable
    std::uint64_t escapes_ = 0, hzSpans_ = 0;
    // EUC: two bytes in A1-FE. Hangul rows B0-C8; rows C9-FE (Hanja, or Chinese).
    std::uint64_t eucPairs_ = 0, eucKana_ = 0, eucHangul_ = 0, eucCommonHangul_ = 0, eucOther_ = 0, eucInvalid_ = 0,
                  spacedPairs_ = 0;
    std::uint64_t eucJpEmpty_ = 0;  // pairs in rows A9-AF, which JIS X 0208 leaves empty
    // Pairs of bytes both C0-FF, as an 8-bit alphabet's letters are; all pairs of high bytes.
    std::uint64_t alphabetPairs_ = 0, highPairs_ = 0;
    // Shift_JIS.
    std::uint64_t sjisPairs_ = 0, sjisKana_ = 0, sjisInvalid_ = 0;
    // Runs of bytes beyond ASCII; those of one byte inside an ASCII word (between two letters,
    // one of them small), or of two that are no GB2312 character.
    std::uint64_t highRuns_ = 0, loneHigh_ = 0;
    std::uint64_t loneAtStart_ = 0;  // one byte at a word's start, before small letters
    // The longest run; runs with an ASCII letter on either side.
    int maxRun_ = 0;
    std::uint64_t touchingRuns_ = 0;

    // Carried over pieces.
    unsigned char previous_ = 0, beforePrevious_ = 0;
    bool escaped_ = false;  // the byte before was ESC
    int hzState_ = 0;       // 0 outside, 1 after ~, 2 inside ~{, 3 after ~ inside
    std::uint64_t hzInside_ = 0;
    unsigned char eucLead_ = 0;   // a first EUC byte waiting for its second
    unsigned char sjisLead_ = 0;  // a first Shift_JIS byte waiting for its second
    int highRun_ = 0;             // bytes beyond ASCII in a row so far
    unsigned char runAfter_ = 0;  // the byte before that run
    unsigned char runStart_ = 0;  // its first byte
    bool runAfterWord_ = false;   // ... and the one before it were ASCII
    int pairState_ = 0;           // 0 none, 1 a pair just ended, 2 ... then a space
};

}  // namespace tesmadil
