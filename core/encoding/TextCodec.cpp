/*
 * Converts single characters between code points and the byte forms of UTF-8, UTF-16 in either
 * byte order, GB18030, GBK and Big5, and recognizes byte-order marks. decodeChar dispatches to one
 * reader per family, and each reader reports Ok with a byte length, Incomplete when the bytes end
 * inside a character, or Invalid. The GB and Big5 readers index the two-byte tables directly.
 * Encoding uses reverse tables built once, on first use, from those same tables, so both
 * directions share one source. GBK is read and written through the GB18030 paths, limited to one-
 * and two-byte forms.
 */
#include "core/encoding/TextCodec.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "core/encoding/EncodingTables.h"

namespace tesmadil {
namespace {

constexpr std::uint32_t kBmpFourByteCodes = 39420;
constexpr std::uint32_t kSupplementaryStart = 189000;  // linear index of 0x90308130
constexpr std::uint32_t kNone = 0xFFFFFFFF;

bool isSurrogate(std::uint32_t cp) {
    return cp >= 0xD800 && cp <= 0xDFFF;
}

// What a GB18030 four-byte code stands for, by its linear index; kNone when nothing.
std::uint32_t gb18030FourByte(std::uint32_t index) {
    // Reassigned pairs (index, code point) are checked first, by a linear scan, so they take
    // precedence over the runs and the supplementary rule.
    const std::uint32_t* reassigned = tables::gb18030Reassigned;
    const std::size_t reassignedCount = tables::gb18030ReassignedCount;
    for (std::size_t i = 0; i < reassignedCount; ++i) {
        if (reassigned[2 * i] == index) return reassigned[2 * i + 1];
    }
    if (index < kBmpFourByteCodes) {
        // The last run that starts at or before the index.
        std::size_t low = 0, high = tables::gb18030RunCount;
        // Runs are triples (first index, first code point, count), and the search needs them in
        // order of first index. An index before the first run leaves low at 0, and the range test
        // below then fails.
        while (high - low > 1) {
            const std::size_t middle = (low + high) / 2;
            if (tables::gb18030Runs[3 * middle] <= index) {
                low = middle;
            } else {
                high = middle;
            }
        }
        const std::uint32_t* run = tables::gb18030Runs + 3 * low;
        // Inside a run, code points follow indices one for one: an index 5 past a run's start maps
        // to its first code point plus 5. An index in a gap between runs has no character.
        if (index >= run[0] && index < run[0] + run[2]) return run[1] + (index - run[0]);
        return kNone;
    }
    // Supplementary code points lie in linear order from kSupplementaryStart, and the 0xFFFFF
    // bound stops at U+10FFFF.
    if (index >= kSupplementaryStart && index - kSupplementaryStart <= 0xFFFFF)
        return 0x10000 + (index - kSupplementaryStart);
    return kNone;
}

// Splits a linear index into four bytes, as digits in the radixes 10, 126 and 10. For example,
// index 189000 gives 0x90 0x30 0x81 0x30, as kSupplementaryStart's note says. decodeGb's index
// formula is the inverse.
void appendFourByte(std::uint32_t index, std::string& out) {
    out += static_cast<char>(0x81 + index / 12600);
    out += static_cast<char>(0x30 + index / 1260 % 10);
    out += static_cast<char>(0x81 + index / 10 % 126);
    out += static_cast<char>(0x30 + index % 10);
}

// Every BMP code point's GB18030 spelling: below 0x80 the byte, up to 0xFFFF two bytes
// (lead << 8 | trail), 0x80000000 | linear index for four bytes. Supplementary code points that
// have a spelling other than the linear rule's are listed apart.
struct Gb18030Encoder {
    // Indexed by code point; kNone remains wherever no table gives a spelling.
    std::vector<std::uint32_t> bmp = std::vector<std::uint32_t>(65536, kNone);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> supplementary;  // code point, spelling

    // The tables are filled in this order so that later ones win: ASCII, the runs, the reassigned
    // codes, then the two-byte table. A two-byte spelling therefore overrides a four-byte one for
    // the same code point.
    Gb18030Encoder() {
        for (std::uint32_t cp = 0; cp < 0x80; ++cp)
            bmp[cp] = cp;
        for (std::uint32_t i = 0; i < tables::gb18030RunCount; ++i) {
            const std::uint32_t* run = tables::gb18030Runs + 3 * i;
            for (std::uint32_t k = 0; k < run[2]; ++k)
                bmp[run[1] + k] = 0x80000000u | (run[0] + k);
        }
        for (std::uint32_t i = 0; i < tables::gb18030ReassignedCount; ++i) {
            const std::uint32_t index = tables::gb18030Reassigned[2 * i];
            const std::uint32_t cp = tables::gb18030Reassigned[2 * i + 1];
            bmp[cp] = 0x80000000u | index;
        }
        for (std::uint32_t i = 0; i < 126 * 191; ++i) {
            const std::uint32_t cp = tables::gb18030TwoByte[i];
            if (cp == 0) continue;
            // This is the inverse of decodeGb's table index, with 191 trails per lead starting at
            // 0x40. For example, i = 192 gives lead 0x82 and trail 0x41.
            const std::uint32_t code = (0x81 + i / 191) << 8 | (0x40 + i % 191);
            if (cp <= 0xFFFF) {
                bmp[cp] = code;
            } else {
                supplementary.emplace_back(cp, code);
            }
        }
        // Sorted by code point so that encodeGb18030 can binary-search it.
        std::sort(supplementary.begin(), supplementary.end());
    }
};

const Gb18030Encoder& gb18030Encoder() {
    // Built on the first call and shared afterwards; the language runs a function-local static's
    // initialization only once.
    static const Gb18030Encoder encoder;
    return encoder;
}

bool encodeGb18030(std::uint32_t cp, std::string& out, bool twoBytesOnly) {
    std::uint32_t spelling = kNone;
    if (cp <= 0xFFFF) {
        spelling = gb18030Encoder().bmp[cp];
    } else if (cp <= 0x10FFFF) {
        const auto& list = gb18030Encoder().supplementary;
        // A supplementary code point missing from the list takes the linear four-byte rule, so
        // every one up to U+10FFFF has a spelling.
        const auto found = std::lower_bound(list.begin(), list.end(),
                                            std::pair<std::uint32_t, std::uint32_t>(cp, 0));
        spelling = found != list.end() && found->first == cp
                       ? found->second
                       : 0x80000000u | (kSupplementaryStart + cp - 0x10000);
    }
    if (spelling == kNone) return false;
    // Spellings are told apart by range: below 0x80 is one byte, up to 0xFFFF is a two-byte code,
    // and a value with the top bit set is a four-byte index.
    if (spelling < 0x80) {
        out += static_cast<char>(spelling);
    } else if (spelling <= 0xFFFF) {
        out += static_cast<char>(spelling >> 8);
        out += static_cast<char>(spelling & 0xFF);
    } else {
        // GBK takes no four-byte form; nothing has been appended yet, so out is left unchanged.
        if (twoBytesOnly) return false;
        appendFourByte(spelling & 0x7FFFFFFF, out);
    }
    return true;
}

struct Big5Encoder {
    std::vector<std::uint16_t> bmp = std::vector<std::uint16_t>(65536, 0);
    Big5Encoder() {
        for (std::uint32_t i = 0; i < 126 * 157; ++i) {
            const std::uint32_t cp = tables::big5TwoByte[i];
            // Code points above the BMP are skipped, and where the table lists a code point twice,
            // the first position wins. A value of 0 means no code, which no real code can be,
            // since leads start at 0x81.
            if (cp == 0 || cp > 0xFFFF || bmp[cp] != 0) continue;
            const std::uint32_t column = i % 157;
            // A row's 157 columns are 63 trails from 0x40 to 0x7E, then 94 trails from 0xA1 to
            // 0xFE. So column 63 is trail 0xA1, the inverse of decodeBig5.
            const std::uint32_t trail = column < 63 ? 0x40 + column : 0xA1 + (column - 63);
            bmp[cp] = static_cast<std::uint16_t>((0x81 + i / 157) << 8 | trail);
        }
    }
};

const Big5Encoder& big5Encoder() {
    static const Big5Encoder encoder;
    return encoder;
}

// The length fits in a byte, since no reader here returns more than 4.
DecodedChar ok(std::size_t length, std::uint32_t cp) {
    return {DecodedChar::Ok, static_cast<std::uint8_t>(length), cp};
}
constexpr DecodedChar kIncomplete{DecodedChar::Incomplete, 0, 0};
constexpr DecodedChar kInvalid{DecodedChar::Invalid, 0, 0};

DecodedChar decodeUtf8(const unsigned char* p, std::size_t n) {
    const unsigned c = p[0];
    if (c < 0x80) return ok(1, c);
    std::size_t length;
    std::uint32_t cp, min;
    // Only leads C2-DF, E0-EF and F0-F4 start a character. C0 and C1 could spell only overlong
    // forms, and continuation bytes or F5-FF start nothing.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2, cp = c & 0x1F, min = 0x80;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3, cp = c & 0x0F, min = 0x800;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4, cp = c & 0x07, min = 0x10000;
    } else {
        return kInvalid;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if (i >= n) return kIncomplete;
        if ((p[i] & 0xC0) != 0x80) return kInvalid;
        cp = cp << 6 | (p[i] & 0x3F);
        // Overlong forms, surrogates and code points past U+10FFFF are found as early as the
        // second byte allows, so a cut text is not taken for an incomplete one.
        if (i == 1 && length == 3 && ((c == 0xE0 && p[1] < 0xA0) || (c == 0xED && p[1] > 0x9F)))
            return kInvalid;
        if (i == 1 && length == 4 && ((c == 0xF0 && p[1] < 0x90) || (c == 0xF4 && p[1] > 0x8F)))
            return kInvalid;
    }
    if (cp < min || cp > 0x10FFFF || isSurrogate(cp)) return kInvalid;
    return ok(length, cp);
}

DecodedChar decodeUtf16(const unsigned char* p, std::size_t n, bool littleEndian) {
    const auto unit = [&](std::size_t at) -> std::uint32_t {
        return littleEndian ? p[at] | p[at + 1] << 8 : p[at] << 8 | p[at + 1];
    };
    if (n < 2) return kIncomplete;
    const std::uint32_t first = unit(0);
    if (first < 0xD800 || first > 0xDFFF) return ok(2, first);
    // A lone low surrogate is Invalid. A high surrogate needs the next unit, so fewer than four
    // bytes is Incomplete.
    if (first > 0xDBFF) return kInvalid;
    if (n < 4) return kIncomplete;
    const std::uint32_t second = unit(2);
    if (second < 0xDC00 || second > 0xDFFF) return kInvalid;
    // For example, units D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    return ok(4, 0x10000 + ((first - 0xD800) << 10) + (second - 0xDC00));
}

DecodedChar decodeGb(const unsigned char* p, std::size_t n, bool gbk) {
    const unsigned c = p[0];
    if (c < 0x80) return ok(1, c);
    if (c == 0x80) return gbk ? ok(1, 0x20AC) : kInvalid;  // code page 936 has the euro here
    if (c == 0xFF) return kInvalid;
    // Every lead from 0x81 to 0xFE needs a second byte before the character can be judged.
    if (n < 2) return kIncomplete;
    const unsigned second = p[1];
    // Two-byte trails run from 0x40 to 0xFE, without 0x7F. Lead 0x82 with trail 0x41 reads entry
    // 191 + 1 = 192; a zero entry means no character.
    if (second >= 0x40 && second <= 0xFE && second != 0x7F) {
        const std::uint32_t cp = tables::gb18030TwoByte[(c - 0x81) * 191 + (second - 0x40)];
        return cp != 0 ? ok(2, cp) : kInvalid;
    }
    // A digit as the second byte starts a four-byte form, which only GB18030 has. Each later byte
    // is checked as it arrives, so a cut form is Incomplete and a wrong one Invalid.
    if (gbk || second < 0x30 || second > 0x39) return kInvalid;
    if (n < 3) return kIncomplete;
    if (p[2] < 0x81 || p[2] > 0xFE) return kInvalid;
    if (n < 4) return kIncomplete;
    if (p[3] < 0x30 || p[3] > 0x39) return kInvalid;
    // Bytes 81 30 81 30 give index 0 and 81 30 81 31 give index 1, the inverse of appendFourByte.
    const std::uint32_t index =
        (c - 0x81) * 12600 + (second - 0x30) * 1260 + (p[2] - 0x81) * 10 + (p[3] - 0x30);
    const std::uint32_t cp = gb18030FourByte(index);
    return cp != kNone ? ok(4, cp) : kInvalid;
}

DecodedChar decodeBig5(const unsigned char* p, std::size_t n) {
    const unsigned c = p[0];
    if (c < 0x80) return ok(1, c);
    // Bytes 0x80 and 0xFF start nothing in Big5; the GBK euro byte is not read here.
    if (c == 0x80 || c == 0xFF) return kInvalid;
    if (n < 2) return kIncomplete;
    const unsigned second = p[1];
    std::uint32_t column;
    if (second >= 0x40 && second <= 0x7E) {
        column = second - 0x40;
    } else if (second >= 0xA1 && second <= 0xFE) {
        column = second - 0xA1 + 63;
    } else {
        return kInvalid;
    }
    const std::uint32_t cp = tables::big5TwoByte[(c - 0x81) * 157 + column];
    return cp != 0 ? ok(2, cp) : kInvalid;
}

}  // namespace

// Returns the encoder's table, building it on the first call; the pointer stays valid for the rest
// of the program.
const std::uint32_t* gb18030BmpSpellings() {
    return gb18030Encoder().bmp.data();
}

std::string_view encodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Gbk:
        return "GBK";
    case TextEncoding::Gb18030:
        return "GB18030";
    case TextEncoding::Utf8:
        return "UTF-8";
    case TextEncoding::Utf16Le:
        return "UTF-16LE";
    case TextEncoding::Utf16Be:
        return "UTF-16BE";
    case TextEncoding::Big5:
        return "Big5";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

EncodingError::EncodingError(std::string_view encoding, std::uint64_t offset)
    : Error("The text is not valid " + std::string(encoding) + " at byte offset " +
            std::to_string(offset)),
      offset_(offset) {}

DecodedChar decodeChar(TextEncoding encoding, std::string_view bytes) {
    // An empty input counts as a character still to come, not as an error.
    if (bytes.empty()) return kIncomplete;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    switch (encoding) {
    case TextEncoding::Utf8:
        return decodeUtf8(p, bytes.size());
    case TextEncoding::Utf16Le:
        return decodeUtf16(p, bytes.size(), true);
    case TextEncoding::Utf16Be:
        return decodeUtf16(p, bytes.size(), false);
    case TextEncoding::Gb18030:
        return decodeGb(p, bytes.size(), false);
    case TextEncoding::Gbk:
        return decodeGb(p, bytes.size(), true);
    case TextEncoding::Big5:
        return decodeBig5(p, bytes.size());
    }
    return kInvalid;
}

bool encodeChar(TextEncoding encoding, std::uint32_t cp, std::string& out) {
    // Surrogates and values past U+10FFFF are refused for every encoding before any byte is
    // appended.
    if (cp > 0x10FFFF || isSurrogate(cp)) return false;
    switch (encoding) {
    case TextEncoding::Utf8:
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | cp >> 6);
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | cp >> 12);
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | cp >> 18);
            out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
        return true;
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: {
        const bool little = encoding == TextEncoding::Utf16Le;
        const auto unit = [&](std::uint32_t u) {
            out += static_cast<char>(little ? u & 0xFF : u >> 8);
            out += static_cast<char>(little ? u >> 8 : u & 0xFF);
        };
        if (cp < 0x10000) {
            unit(cp);
        } else {
            // For example, U+1F600 minus 0x10000 is 0xF600, which gives units D83D and DE00.
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
        return true;
    }
    case TextEncoding::Gb18030:
        return encodeGb18030(cp, out, false);
    case TextEncoding::Gbk:
        // The euro is handled before the GB18030 lookup, so it comes out as the single byte that
        // decodeGb reads as the euro in GBK.
        if (cp == 0x20AC) {
            out += '\x80';
            return true;
        }
        return encodeGb18030(cp, out, true);
    case TextEncoding::Big5: {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            return true;
        }
        // Big5 has no spelling past the BMP, and a 0 in the table means the code point has no Big5
        // code.
        if (cp > 0xFFFF) return false;
        const std::uint16_t code = big5Encoder().bmp[cp];
        if (code == 0) return false;
        out += static_cast<char>(code >> 8);
        out += static_cast<char>(code & 0xFF);
        return true;
    }
    }
    return false;
}

std::string_view byteOrderMark(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Utf8:
        return "\xEF\xBB\xBF";
    case TextEncoding::Utf16Le:
        return "\xFF\xFE";
    case TextEncoding::Utf16Be:
        return "\xFE\xFF";
    case TextEncoding::Gb18030:
        return "\x84\x31\x95\x33";
    default:
        return "";
    }
}

const std::uint16_t* gbkCodesOfBmp() {
    // Built once, on the first call, by encoding each non-ASCII BMP code point as GBK. Only
    // two-byte results are kept, so the one-byte euro and refused code points stay 0.
    static const std::vector<std::uint16_t> codes = [] {
        std::vector<std::uint16_t> made(0x10000);
        std::string gbk;
        for (std::uint32_t cp = 0x80; cp < 0x10000; ++cp) {
            gbk.clear();
            if (encodeChar(TextEncoding::Gbk, cp, gbk) && gbk.size() == 2)
                made[cp] = static_cast<std::uint16_t>(static_cast<unsigned char>(gbk[0]) << 8 |
                                                      static_cast<unsigned char>(gbk[1]));
        }
        return made;
    }();
    return codes.data();
}

std::optional<TextEncoding> encodingOfMark(std::string_view start) {
    for (TextEncoding encoding : {TextEncoding::Utf8, TextEncoding::Utf16Le,
                                  TextEncoding::Utf16Be, TextEncoding::Gb18030}) {
        // A start shorter than a mark compares unequal and yields nothing. No mark here is a
        // prefix of another, so the order of the list does not matter.
        if (start.substr(0, byteOrderMark(encoding).size()) == byteOrderMark(encoding))
            return encoding;
    }
    return std::nullopt;
}

}  // namespace tesmadil
