#include "core/encoding/ByteEvidence.h"

#include <algorithm>
#include <iterator>

namespace tesmadil {
namespace {

// The commonest Hangul syllables in EUC-KR, two thirds of Korean text (counted over Debian's
// Korean program translations), less those whose GBK reading is a common Chinese character
// (over half a character in a thousand, by python3-jieba's word frequencies).
constexpr std::uint16_t kCommonHangul[] = {
    0xB0A1, 0xB0AA, 0xB0E6, 0xB0ED, 0xB1D7, 0xB1E2, 0xB3AA, 0xB4C2, 0xB4CF, 0xB4D9,
    0xB4EB, 0xB5B5, 0xB5E5, 0xB7C2, 0xB7CE, 0xB8A6, 0xB8A7, 0xB8B8, 0xB8ED, 0xB8F0,
    0xB9AE, 0xB9F6, 0xBAB8, 0xBBE7, 0xBBF3, 0xBCAD, 0xBCF6, 0xBDBA, 0xBDC0, 0xBDC3,
    0xBDC4, 0xBDC7, 0xBEC6, 0xBECA, 0xBEEE, 0xBEF8, 0xBFA1, 0xBFA9, 0xBFC0, 0xBFEB,
    0xC0A7, 0xC0B8, 0xC0BA, 0xC0BB, 0xC0BD, 0xC0C7, 0xC0CC, 0xC0CE, 0xC0D4, 0xC0D6,
    0xC0DA, 0xC0DB, 0xC0FC, 0xC1A4, 0xC1F6, 0xC4A1, 0xC5B0, 0xC5CD, 0xC6AE, 0xC6C4,
    0xC6D0, 0xC7A5, 0xC7C1, 0xC7CF, 0xC7D1, 0xC7D2, 0xC7D4, 0xC7D5, 0xC7D8, 0xC7FC,
};

// The same as bits, by (lead - B0) * 94 + (trail - A1), for a lookup per pair.
struct HangulBits {
    std::uint64_t words[(25 * 94 + 63) / 64] = {};
    constexpr HangulBits() {
        for (const std::uint16_t code : kCommonHangul) {
            const unsigned at = ((code >> 8) - 0xB0) * 94 + ((code & 0xFF) - 0xA1);
            words[at / 64] |= std::uint64_t{1} << (at % 64);
        }
    }
};
constexpr HangulBits kHangulBits;

bool commonHangul(unsigned lead, unsigned trail) {
    if (lead < 0xB0 || lead > 0xC8) return false;
    const unsigned at = (lead - 0xB0) * 94 + (trail - 0xA1);
    return (kHangulBits.words[at / 64] >> (at % 64)) & 1;
}

// What each byte is, looked up once per byte.
enum ByteFlag : std::uint8_t {
    kLetterByte = 1, kLowerByte = 2, kPrintableByte = 4, kControlByte = 8,
    kEucByte = 16, kSjisLeadByte = 32, kSjisTrailByte = 64, kSjisBadByte = 128,
};
// ... and whether a stretch of plain ASCII ends at it: a byte beyond ASCII, ESC or HZ's ~.
constexpr std::uint16_t kStopByte = 256;
struct ByteFlags {
    std::uint16_t of[256] = {};
    constexpr ByteFlags() {
        for (unsigned b = 0; b < 256; ++b) {
            std::uint8_t f = 0;
            if ((b | 0x20) >= 'a' && (b | 0x20) <= 'z') f |= kLetterByte;
            if (b >= 'a' && b <= 'z') f |= kLowerByte;
            if ((b >= 0x20 && b < 0x7F) || b == '\t' || b == '\n' || b == '\r') f |= kPrintableByte;
            if ((b > 0 && b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f' && b != 0x1B &&
                 b != 0x0E && b != 0x0F) ||
                b == 0x7F)
                f |= kControlByte;
            if (b >= 0xA1 && b <= 0xFE) f |= kEucByte;
            if ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) f |= kSjisLeadByte;
            if ((b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC)) f |= kSjisTrailByte;
            if (b == 0x80 || b == 0xA0 || b >= 0xFD) f |= kSjisBadByte;
            of[b] = static_cast<std::uint16_t>(f | (b >= 0x80 || b == 0x1B || b == '~' ? kStopByte : 0));
        }
    }
};
constexpr ByteFlags kByteFlags;

// The plain counts' lanes: a byte's 1 in the lane of each count it adds to.
enum ByteLane { kHighLane, kLetterLane, kSpaceLane, kPrintableLane, kNulLane, kControlLane };
struct ByteLanes {
    std::uint64_t of[256] = {};
    constexpr ByteLanes() {
        for (unsigned b = 0; b < 256; ++b) {
            const unsigned f = kByteFlags.of[b];
            const auto set = [&](int lane, bool on) {
                if (on) of[b] |= std::uint64_t{1} << (8 * lane);
            };
            set(kHighLane, b >= 0x80);
            set(kLetterLane, f & kLetterByte);
            set(kSpaceLane, b == ' ' || b == '\n');
            set(kPrintableLane, f & kPrintableByte);
            set(kNulLane, b == 0);
            set(kControlLane, f & kControlByte);
        }
    }
};
constexpr ByteLanes kByteLanes;


}  // namespace

std::string_view foreignTextName(ForeignText kind) {
    switch (kind) {
        case ForeignText::EucKr: return "Korean text in EUC-KR";
        case ForeignText::EucJp: return "Japanese text in EUC-JP";
        case ForeignText::ShiftJis: return "Japanese text in Shift_JIS";
        case ForeignText::Japanese: return "Japanese text";
        case ForeignText::Korean: return "Korean text";
        case ForeignText::EightBit:
            return "text in an 8-bit encoding (such as Latin-1, Windows-1252, Windows-1251 or KOI8-R)";
        case ForeignText::Hz: return "Chinese text in HZ";
        case ForeignText::Iso2022: return "text in an ISO-2022 encoding (ISO-2022-JP, -KR or -CN)";
        case ForeignText::Binary: return "binary data";
        case ForeignText::Utf8Part: return "text partly in UTF-8 and partly in another encoding";
    }
    return "text in another encoding";
}

bool asciiLetter(unsigned char b) { return kByteFlags.of[b] & kLetterByte; }
bool lowerLetter(unsigned char b) { return kByteFlags.of[b] & kLowerByte; }

void ByteEvidence::feed(std::string_view piece) {
    // Counted in a copy that the piece's bytes cannot alias, so that it stays in registers.
    ByteEvidence e = *this;
    e.count(piece);
    *this = e;
}

// The plain counts of bytes, one table lookup and one addition a byte, in eight-bit lanes of
// one word that are emptied before they can overflow.
void ByteEvidence::countBytes(const unsigned char* p, std::size_t n) {
    std::uint64_t g = bytes_;  // the index of the byte at hand in the text
    bool printableBefore = kByteFlags.of[previous_] & kPrintableByte;
    std::uint64_t units = 0;
    for (std::size_t i = 0; i < n;) {
        const std::size_t end = std::min(n, i + 255);
        std::uint64_t lanes = 0;
        for (; i < end; ++i, ++g) {
            const std::uint64_t l = kByteLanes.of[p[i]];
            lanes += l;
            const bool printable = (l >> (8 * kPrintableLane)) & 1;
            // A two-byte unit from the start with both bytes printable.
            units += (g & 1) & printableBefore & printable;
            printableBefore = printable;
        }
        const auto lane = [&](int k) { return (lanes >> (8 * k)) & 0xFF; };
        high_ += lane(kHighLane);
        letters_ += lane(kLetterLane);
        spaces_ += lane(kSpaceLane);
        printable_ += lane(kPrintableLane);
        nul_ += lane(kNulLane);
        controls_ += lane(kControlLane);
    }
    printableUnits_ += units;
    bytes_ += n;
}

// The bytes beyond ASCII from `at` on, inside a run that has begun, as count() would count
// them then; returns where the run ends.
std::size_t ByteEvidence::countHighRun(const unsigned char* p, std::size_t at, std::size_t n) {
    unsigned char lead = eucLead_, previous = previous_, beforePrevious = beforePrevious_;
    int run = highRun_, longest = maxRun_, pairState = pairState_;
    std::uint64_t pairs = 0, kana = 0, empty = 0, hangul = 0, other = 0, common = 0, spaced = 0, invalid = 0;
    std::uint64_t highPairs = 0, alphabet = 0;
    for (; at < n && p[at] >= 0x80; ++at) {
        // Two EUC bytes that start no pair before them: a pair, counted at once.
        while (!lead && at + 1 < n && p[at] >= 0xA1 && p[at] != 0xFF && p[at + 1] >= 0xA1 && p[at + 1] != 0xFF) {
            const unsigned char first = p[at], second = p[at + 1];
            ++pairs;
            kana += first == 0xA4 || first == 0xA5;
            empty += first >= 0xA9 && first <= 0xAF;
            hangul += first >= 0xB0 && first <= 0xC8;
            other += first >= 0xC9;
            common += commonHangul(first, second);
            spaced += pairState == 2;
            pairState = 1;
            // One of the two bytes ends a pair of the run: the second where the run had an even
            // length before them, else the first.
            ++highPairs;
            alphabet += run % 2 == 0 ? first >= 0xC0 && second >= 0xC0 : previous >= 0xC0 && first >= 0xC0;
            run += 2;
            longest = std::max(longest, run);
            beforePrevious = first;
            previous = second;
            at += 2;
        }
        if (at >= n || p[at] < 0x80) break;
        const unsigned char b = p[at];
        const bool euc = b >= 0xA1 && b != 0xFF;
        if (lead) {
            if (euc) {
                ++pairs;
                kana += lead == 0xA4 || lead == 0xA5;
                empty += lead >= 0xA9 && lead <= 0xAF;
                hangul += lead >= 0xB0 && lead <= 0xC8;
                other += lead >= 0xC9;
                common += commonHangul(lead, b);
                spaced += pairState == 2;
                pairState = 1;
            } else {
                ++invalid;
                pairState = 0;
            }
            lead = 0;
        } else if (euc) {
            lead = b;
        } else {
            ++invalid;
            pairState = 0;
        }
        ++run;
        longest = std::max(longest, run);
        if (run % 2 == 0) {
            ++highPairs;
            alphabet += previous >= 0xC0 && b >= 0xC0;
        }
        beforePrevious = previous;
        previous = b;
    }
    eucLead_ = lead;
    previous_ = previous;
    beforePrevious_ = beforePrevious;
    highRun_ = run;
    maxRun_ = longest;
    pairState_ = pairState;
    eucPairs_ += pairs;
    eucKana_ += kana;
    eucJpEmpty_ += empty;
    eucHangul_ += hangul;
    eucOther_ += other;
    eucCommonHangul_ += common;
    spacedPairs_ += spaced;
    eucInvalid_ += invalid;
    highPairs_ += highPairs;
    alphabetPairs_ += alphabet;
    return at;
}

void ByteEvidence::count(std::string_view piece) {
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    const std::size_t n = piece.size();
    countBytes(p, n);
    for (std::size_t at = 0; at < n; ++at) {
        // ASCII among ASCII, outside ISO-2022's escapes and HZ: only whether a space follows a
        // two-byte pair, and the last two bytes, matter; such stretches are passed over at once.
        if (!escaped_ && hzState_ == 0 && highRun_ == 0 && eucLead_ == 0 && sjisLead_ == 0) {
            std::size_t end = at;
            while (end < n && !(kByteFlags.of[p[end]] & kStopByte)) ++end;
            if (end > at) {
                if (pairState_ != 0) {
                    std::size_t spaces = at;
                    while (spaces < end && p[spaces] == ' ') ++spaces;
                    pairState_ = spaces == end ? 2 : 0;
                }
                beforePrevious_ = end - at >= 2 ? p[end - 2] : previous_;
                previous_ = p[end - 1];
                at = end;
                if (at == n) break;
            }
        }
        // Inside a run of bytes beyond ASCII, once the text is no Shift_JIS and outside HZ's
        // spans: EUC's pairs and the run's own counts only, in a loop of its own.
        if (highRun_ > 0 && sjisInvalid_ != 0 && hzState_ == 0 && !escaped_ && p[at] >= 0x80) {
            at = countHighRun(p, at, n);
            if (at == n) break;
        }
        const unsigned char b = p[at];
        const unsigned f = kByteFlags.of[b];
        const bool high = b >= 0x80;
        // ISO-2022: ESC $ designates a two-byte set, ESC ( and ESC ) a one-byte one.
        if (escaped_ && (b == '$' || b == '(' || b == ')')) ++escapes_;
        escaped_ = b == 0x1B;

        // HZ: ~{ opens two-byte GB2312 with the high bits off, ~} closes it.
        if (hzState_ != 0 || b == '~') {
            switch (hzState_) {
                case 0: hzState_ = 1; break;
                case 1:
                    hzState_ = b == '{' ? 2 : 0;
                    hzInside_ = 0;
                    break;
                case 2:
                    if (b == '~') hzState_ = 3;
                    else if (b >= 0x21 && b <= 0x7E) ++hzInside_;
                    else hzState_ = 0;
                    break;
                case 3:
                    if (b == '}') {
                        if (hzInside_ >= 2) ++hzSpans_;
                        hzState_ = 0;
                    } else {
                        hzState_ = 2;
                    }
                    break;
            }
        }

        if (!high && highRun_ == 0 && eucLead_ == 0 && sjisLead_ == 0) {
            // ASCII between ASCII: only whether a space follows a two-byte pair.
            pairState_ = b == ' ' && pairState_ != 0 ? 2 : 0;
            beforePrevious_ = previous_;
            previous_ = b;
            continue;
        }

        // EUC: pairs of bytes in A1-FE, and whether a space sets them apart.
        if (eucLead_) {
            if (f & kEucByte) {
                ++eucPairs_;
                if (eucLead_ == 0xA4 || eucLead_ == 0xA5) ++eucKana_;
                if (eucLead_ >= 0xA9 && eucLead_ <= 0xAF) ++eucJpEmpty_;
                if (eucLead_ >= 0xB0 && eucLead_ <= 0xC8) ++eucHangul_;
                else if (eucLead_ >= 0xC9) ++eucOther_;
                eucCommonHangul_ += commonHangul(eucLead_, b);
                if (pairState_ == 2) ++spacedPairs_;
                pairState_ = 1;
            } else {
                ++eucInvalid_;
                pairState_ = 0;
            }
            eucLead_ = 0;
        } else if (f & kEucByte) {
            eucLead_ = b;
        } else {
            if (high) ++eucInvalid_;
            pairState_ = b == ' ' && pairState_ != 0 ? 2 : 0;
        }

        // Shift_JIS: one-byte half-width kana, or a lead and a trail; no longer followed once
        // the text has proved not to be in it.
        if (sjisInvalid_ != 0) {
        } else if (sjisLead_) {
            if (f & kSjisTrailByte) {
                ++sjisPairs_;
                if ((sjisLead_ == 0x82 && b >= 0x9F && b <= 0xF1) ||
                    (sjisLead_ == 0x83 && b >= 0x40 && b <= 0x96))
                    ++sjisKana_;
            } else {
                ++sjisInvalid_;
            }
            sjisLead_ = 0;
        } else if (f & kSjisLeadByte) {
            sjisLead_ = b;
        } else if (f & kSjisBadByte) {
            ++sjisInvalid_;
        }

        // Runs of bytes beyond ASCII: their pairs, and one-byte runs inside ASCII words.
        if (high) {
            if (highRun_ == 0) {
                ++highRuns_;
                runAfter_ = previous_;
                runStart_ = b;
                runAfterWord_ = previous_ < 0x80 && beforePrevious_ < 0x80;
            }
            ++highRun_;
            if (highRun_ > maxRun_) maxRun_ = highRun_;
            if (highRun_ % 2 == 0) {
                ++highPairs_;
                if (previous_ >= 0xC0 && b >= 0xC0) ++alphabetPairs_;
            }
        } else if (highRun_ > 0) {
            touchingRuns_ += asciiLetter(runAfter_) || asciiLetter(b);
            // The letter before must not be a trail byte itself (of Big5's 是, AC 4F, say).
            const bool inWord = runAfterWord_ && ((asciiLetter(runAfter_) && lowerLetter(b)) ||
                                                  (lowerLetter(runAfter_) && asciiLetter(b)));
            // Two bytes inside a word that are no GB2312 character: two accented letters
            // (plošče), not a Chinese character in an English word.
            const bool gb2312 = runStart_ >= 0xA1 && runStart_ <= 0xF7 && previous_ >= 0xA1 && previous_ <= 0xFE;
            // One byte at a word's start before small letters (útil, être): a GBK lead
            // with a letter for its trail is a character outside GB2312.
            const bool wordStart = runAfterWord_ && (runAfter_ == ' ' || runAfter_ == '\n') && lowerLetter(b);
            if (inWord && (highRun_ == 1 || (highRun_ == 2 && !gb2312))) ++loneHigh_;
            else if (wordStart && highRun_ == 1) ++loneAtStart_;
            highRun_ = 0;
        }
        beforePrevious_ = previous_;
        previous_ = b;
    }
}


bool ByteEvidence::eucKr() const {
    // Its Windows form adds syllables outside the rows, which the rows' count outweighs.
    return eucHangul_ >= 4 && eucInvalid_ * 20 <= eucPairs_ && eucOther_ * 8 <= eucHangul_ &&
           eucKana_ * 4 <= eucHangul_ && eucCommonHangul_ >= 2 && eucCommonHangul_ * 4 >= eucHangul_;
}

bool ByteEvidence::shiftJis() const {
    return sjisInvalid_ == 0 && ((sjisKana_ >= 3 && sjisKana_ * 5 >= sjisPairs_) ||
                                 (sjisKana_ >= 8 && sjisKana_ * 8 >= sjisPairs_));
}

bool ByteEvidence::eightBit(bool big5) const {
    // GBK's and Big5's bytes come in pairs: a lone one inside a word of small ASCII letters is
    // a lead with a letter for its trail after a character with one, not often the case of
    // many of a text's runs; in Latin-1 it is an accented letter in a word (können).
    // Big5 has many more letters for trails, so such runs must be more of its runs.
    if (loneHigh_ >= (big5 ? 2 : 1) && loneHigh_ * (big5 ? 2 : 3) >= highRuns_) return true;
    // Every run such a byte, or one at a word's start (sea útil), among many ASCII letters: a
    // Chinese character with a letter for its trail would be a rare one, alone among words.
    if (loneAtStart_ >= 1 && loneHigh_ + loneAtStart_ >= highRuns_ && letters_ >= 12 * highRuns_) return true;
    // A few letters here and there, one or two bytes each, beside ASCII ones (Slovenian's
    // "eže"): Chinese text has its characters in runs, beside ASCII letters now and then.
    if (!big5 && sparseHigh() && maxRun_ <= 2 && touchingRuns_ * 2 >= highRuns_ && highRuns_ >= 2)
        return true;
    // Cyrillic, Greek, Hebrew and Arabic letters of the 8-bit encodings fall in C0-FF; a GBK
    // character's two bytes both fall there about one time in three.
    // Words set apart by spaces make a capital or a sign outside C0-FF (ISO-8859-5's, KOI8-U's
    // є) matter less.
    return (alphabetPairs_ >= 2 && alphabetPairs_ * 10 >= highPairs_ * 9 &&
            (spacedPairs_ >= 1 || alphabetPairs_ >= 8)) ||
           (spacedPairs_ >= 2 && alphabetPairs_ >= 5 && alphabetPairs_ * 10 >= highPairs_ * 8);
}

std::optional<ForeignText> ByteEvidence::foreignBlock() const {
    if (eucJp() && eucKana_ >= 16) return ForeignText::EucJp;
    if ((eucKr() && eucHangul_ >= 24) || (eucKrWords() && eucHangul_ >= 48)) return ForeignText::EucKr;
    if (shiftJis() && sjisKana_ >= 16) return ForeignText::ShiftJis;
    // An alphabet's words, set apart by spaces; or accented letters inside ASCII words, a third
    // of the runs beyond ASCII at least.
    if (alphabetPairs_ >= 16 && alphabetPairs_ * 10 >= highPairs_ * 9 && spacedPairs_ >= 2)
        return ForeignText::EightBit;
    if (loneHigh_ >= 8 && loneHigh_ * 3 >= highRuns_) return ForeignText::EightBit;
    return std::nullopt;
}

}  // namespace tesmadil
