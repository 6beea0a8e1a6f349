#include "core/encoding/ForeignBlocks.h"

#include <algorithm>
#include <cstring>

namespace tesmadil {
namespace {

// A block's length before it looks for its end: long enough to hold a page's evidence, short
// enough that a page of about 2 KB of another text fills one.
constexpr std::size_t kBlockBytes = 1024;

// Valid UTF-8 characters beyond ASCII in a block, with no byte beyond ASCII that is not one's:
// GBK's and Big5's characters read as valid UTF-8 about one time in six each.
constexpr std::uint64_t kUtf8Characters = 24;

// What a two-byte code (a byte beyond ASCII and the byte after it, as GBK reads them) may be of
// another encoding's text: a bit each, and each bit a count in a byte of its own of the word
// that a code adds to the block's sums.
enum PairBit {
    kHangulRow,    // EUC-KR's Hangul rows: B0-C8, and a second byte A1-FE
    kOtherRow,     // EUC rows C9-FE (Hanja; in GBK, half the common Chinese characters)
    kEucKana,      // EUC-JP's kana rows, A4 and A5
    kSjisKana,     // Shift_JIS's hiragana and katakana
    kAlphabet,     // both bytes C0-FF, as an 8-bit alphabet's letters are
    kLetterAfter,  // a small accented letter of the 8-bit encodings (DF-FF), then an ASCII letter
    kNotUtf8,      // a byte that UTF-8 never has (C0, C1, F5-FF)
    kLowTrail,     // a second byte in ASCII, as EUC never has and Big5 has in two codes of five
};

// Made once, on first use: 32,768 codes are more than a compiler's constant evaluation takes.
struct PairBits {
    std::uint8_t of[0x80 * 0x100] = {};
    PairBits() {
        for (unsigned lead = 0x80; lead < 0x100; ++lead) {
            for (unsigned trail = 0; trail < 0x100; ++trail) {
                unsigned f = 0;
                const auto set = [&](PairBit bit, bool on) {
                    if (on) f |= 1u << bit;
                };
                const bool euc = trail >= 0xA1 && trail <= 0xFE;
                const auto notUtf8 = [](unsigned b) { return b == 0xC0 || b == 0xC1 || b >= 0xF5; };
                set(kHangulRow, euc && lead >= 0xB0 && lead <= 0xC8);
                set(kOtherRow, euc && lead >= 0xC9 && lead <= 0xFE);
                set(kEucKana, euc && (lead == 0xA4 || lead == 0xA5));
                set(kSjisKana, (lead == 0x82 && trail >= 0x9F && trail <= 0xF1) ||
                                   (lead == 0x83 && trail >= 0x40 && trail <= 0x96));
                set(kAlphabet, lead >= 0xC0 && trail >= 0xC0);
                set(kLetterAfter, lead >= 0xDF && (trail | 0x20) >= 'a' && (trail | 0x20) <= 'z');
                set(kNotUtf8, notUtf8(lead) || notUtf8(trail));
                set(kLowTrail, trail < 0x80);
                of[(lead & 0x7F) << 8 | trail] = static_cast<std::uint8_t>(f);
            }
        }
    }
};

// Each bit of a code's byte as a 1 in a byte of its own.
struct BitLanes {
    std::uint64_t of[0x100] = {};
    constexpr BitLanes() {
        for (unsigned f = 0; f < 0x100; ++f) {
            for (int bit = 0; bit < 8; ++bit) {
                if (f & (1u << bit)) of[f] |= std::uint64_t{1} << (8 * bit);
            }
        }
    }
};
constexpr BitLanes kBitLanes;

// Characters beyond ASCII in a block that is valid UTF-8 throughout; 0 when it is not.
std::uint64_t utf8Characters(const unsigned char* p, std::size_t n) {
    std::uint64_t chars = 0;
    for (std::size_t at = 0; at < n;) {
        const unsigned char b = p[at];
        if (b < 0x80) {
            ++at;
            continue;
        }
        const std::size_t length = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        if (length == 0 || at + length > n) return 0;
        for (std::size_t k = 1; k < length; ++k) {
            if ((p[at + k] & 0xC0) != 0x80) return 0;
        }
        ++chars;
        at += length;
    }
    return chars;
}

}  // namespace

void ForeignBlocks::feed(std::string_view piece, bool last) {
    const auto* p = reinterpret_cast<const unsigned char*>(piece.data());
    const std::size_t n = piece.size();
    std::size_t at = 0;
    // Where a block from `from` ends in the piece, `had` bytes of it before: past its length,
    // after a byte below 0x40; nothing when the piece ends first.
    const auto blockEnd = [&](std::size_t from, std::size_t had) -> std::optional<std::size_t> {
        std::size_t end = from + (had < kBlockBytes ? kBlockBytes - had : 0);
        while (end < n && p[end] >= 0x40) ++end;
        if (end >= n) return std::nullopt;
        return end + 1;
    };
    if (!carried_.empty() && !found_) {
        const auto end = blockEnd(0, carried_.size());
        carried_.append(piece.substr(0, end.value_or(n)));
        at = end.value_or(n);
        if (end || last) {
            block(reinterpret_cast<const unsigned char*>(carried_.data()), carried_.size());
            carried_.clear();
        }
    }
    while (at < n && !found_) {
        const auto end = blockEnd(at, 0);
        if (!end && !last) {
            carried_.assign(piece.substr(at));
            break;
        }
        block(p + at, end.value_or(n) - at);
        at = end.value_or(n);
    }
    if (found_) carried_.clear();
}

void ForeignBlocks::block(const unsigned char* p, std::size_t n) {
    static const PairBits kPairBits;
    // The block's two-byte codes as GBK reads them, their bits summed in bytes of one word that
    // is emptied before a byte can overflow.
    std::uint64_t sums[8] = {}, pairs = 0, lanes = 0;
    unsigned inLanes = 0;
    const auto empty = [&] {
        for (int k = 0; k < 8; ++k) sums[k] += (lanes >> (8 * k)) & 0xFF;
        lanes = 0;
        inLanes = 0;
    };
    for (std::size_t at = 0;;) {
        while (at + 8 <= n) {
            std::uint64_t w;
            std::memcpy(&w, p + at, 8);
            if (w & 0x8080808080808080u) break;
            at += 8;
        }
        while (at < n && p[at] < 0x80) ++at;
        if (at + 1 >= n) break;
        while (at + 1 < n && p[at] >= 0x80) {
            lanes += kBitLanes.of[kPairBits.of[(p[at] & 0x7F) << 8 | p[at + 1]]];
            ++pairs;
            at += 2;
            if (++inLanes == 255) empty();
        }
    }
    empty();
    // What the sums leave in doubt, each well short of what ByteEvidence::foreignBlock asks:
    // Chinese text in GBK has half its characters in rows C9 and on, and few kana; in Big5, a
    // second byte in ASCII in two characters of five; in both, no more than a third of its
    // characters with both bytes C0-FF, few with a letter after a byte DF-FF, and a byte that
    // UTF-8 never has in one character of five.
    const bool euc = sums[kLowTrail] * 20 <= pairs;
    const bool korean = euc && sums[kHangulRow] >= 16 && sums[kOtherRow] * 4 <= sums[kHangulRow];
    const bool japanese = (euc && sums[kEucKana] >= 12 && sums[kEucKana] * 10 >= pairs) ||
                          (sums[kSjisKana] >= 12 && sums[kSjisKana] * 10 >= pairs);
    const bool alphabetic = sums[kAlphabet] >= 12 && sums[kAlphabet] * 10 >= pairs * 8;
    const bool accented = sums[kLetterAfter] >= 6 && sums[kLetterAfter] * 2 >= pairs;
    const bool utf8 = pairs >= kUtf8Characters / 2 && sums[kNotUtf8] * 50 <= pairs;
    // Valid UTF-8 first: its accented letters are EUC's pairs too.
    if (utf8 && utf8Characters(p, n) >= kUtf8Characters) {
        found_ = ForeignText::Utf8Part;
        return;
    }
    if (korean || japanese || alphabetic || accented) {
        ByteEvidence evidence;
        evidence.feed(std::string_view(reinterpret_cast<const char*>(p), n));
        found_ = evidence.foreignBlock();
    }
}

}  // namespace tesmadil
