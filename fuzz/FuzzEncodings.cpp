// The conversion of texts in every encoding: read in one piece and read in pieces cut anywhere
// (differently in each reading), the result must be the same, also when it is a refusal; the
// same again read once where that is offered (started over as the converter does when a
// character hangs on the rest), and after a check of the text; and GBK written out
// as UTF-8 must be the byte-for-byte GBK result, decoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

#include "core/engine/CharDictionary.h"
#include "core/engine/ExpansionCache.h"
#include "core/encoding/TextCodec.h"
#include "core/engine/TwoPassConversion.h"
#include "data/BuiltInTable.h"

namespace {

using tesmadil::TextEncoding;

const tesmadil::CharDictionary& shipped() {
    return tesmadil::builtInTable();
}

// The table's one-pass forms for each direction and annotation, made once for every input, as
// the library shares them: an input then costs its own conversions alone.
const tesmadil::ExpansionCache& tables(tesmadil::Direction direction, bool annotate) {
    static const tesmadil::ExpansionCache caches[2][2] = {
        {{shipped(), tesmadil::Direction::JTF, false}, {shipped(), tesmadil::Direction::JTF, true}},
        {{shipped(), tesmadil::Direction::FTJ, false}, {shipped(), tesmadil::Direction::FTJ, true}}};
    return caches[direction == tesmadil::Direction::FTJ][annotate];
}

constexpr TextEncoding kEncodings[] = {TextEncoding::Gbk,     TextEncoding::Gb18030,
                                       TextEncoding::Utf8,    TextEncoding::Utf16Le,
                                       TextEncoding::Utf16Be, TextEncoding::Big5};

// The whole conversion, the text given in pieces of the lengths the seed picks (0 for one piece).
std::string convert(TextEncoding input, std::optional<TextEncoding> output,
                    tesmadil::Direction direction, bool annotate, std::string_view text,
                    unsigned seed) {
    try {
        tesmadil::TwoPassConversion conversion(tables(direction, annotate), input, output);
        const auto feed = [&](unsigned state, auto&& call) {
            std::size_t at = 0;
            do {
                state = state * 1103515245u + 12345u;
                std::size_t n = seed == 0 ? text.size() : (state >> 16) % 7;
                n = std::min(n, text.size() - at);
                call(text.substr(at, n), at + n == text.size());
                at += n;
            } while (at < text.size());
        };
        feed(seed, [&](std::string_view piece, bool last) { conversion.scan(piece, last); });
        std::string out;
        feed(seed * 7 + 1,
             [&](std::string_view piece, bool last) { conversion.convert(piece, last, out); });
        return "ok: " + out;
    } catch (const tesmadil::Error& error) {
        return std::string("failure: ") + error.what();
    }
}

// The converter's way: where a one reading is offered, the text once in pieces, and when that
// ends early, the first reading from the start (or after the piece) and the second from the
// place it gives. `check`: the text checked first, as the converter does where nothing may go
// out of a text that proves invalid.
std::string convertOnce(TextEncoding input, std::optional<TextEncoding> output,
                        tesmadil::Direction direction, bool annotate, std::string_view text,
                        unsigned seed, bool check) {
    try {
        unsigned state = seed;
        const auto next = [&](std::size_t at) {
            state = state * 1103515245u + 12345u;
            return std::min<std::size_t>((state >> 16) % 7, text.size() - at);
        };
        if (check) {
            tesmadil::TwoPassConversion checker(tables(direction, annotate), input, output);
            for (std::size_t at = 0, n = 0;; at += n) {
                n = next(at);
                if (!checker.check(text.substr(at, n), at + n == text.size()) || at + n == text.size())
                    break;
            }
        }
        tesmadil::TwoPassConversion conversion(tables(direction, annotate), input, output);
        if (!conversion.oneReading()) return convert(input, output, direction, annotate, text, seed);
        std::string out, piece;
        std::size_t at = 0, n = 0;
        bool going = true;
        for (;; at += n) {
            n = next(at);
            piece.clear();
            going = conversion.convertOnce(text.substr(at, n), at + n == text.size(), piece);
            if (!going || at + n == text.size()) break;
            out += piece;
        }
        if (going) return "ok: " + out + piece;
        const std::size_t from = conversion.restartOffset();
        for (std::size_t scanAt = conversion.rescansFromStart() ? 0 : at + n, m = 0;; scanAt += m) {
            m = next(scanAt);
            conversion.scan(text.substr(scanAt, m), scanAt + m == text.size());
            if (scanAt + m == text.size()) break;
        }
        for (std::size_t convertAt = from, m = 0;; convertAt += m) {
            m = next(convertAt);
            conversion.convert(text.substr(convertAt, m), convertAt + m == text.size(), out);
            if (convertAt + m == text.size()) break;
        }
        return "ok: " + out;
    } catch (const tesmadil::Error& error) {
        return std::string("failure: ") + error.what();
    }
}

}  // namespace

// Input: the input encoding (modulo 6), the output encoding (6 and above, modulo 7: the
// input's), a flags byte (direction, annotation), a seed for the cuts, then the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const TextEncoding input = kEncodings[data[0] % std::size(kEncodings)];
    const std::optional<TextEncoding> output =
        data[1] % 7 < 6 ? std::optional(kEncodings[data[1] % 7]) : std::nullopt;
    const auto direction = data[2] & 1 ? tesmadil::Direction::FTJ : tesmadil::Direction::JTF;
    const bool annotate = (data[2] & 2) != 0;
    const unsigned seed = data[3] | 1u;
    const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

    const std::string whole = convert(input, output, direction, annotate, text, 0);
    const std::string cut = convert(input, output, direction, annotate, text, seed);
    if (whole != cut) std::abort();
    if (convertOnce(input, output, direction, annotate, text, seed, false) != whole) std::abort();
    if (convertOnce(input, output, direction, annotate, text, seed, true) != whole) std::abort();

    if (input == TextEncoding::Gbk && output == TextEncoding::Utf8 && whole.rfind("ok: ", 0) == 0) {
        const std::string byteForByte =
            convert(TextEncoding::Gbk, TextEncoding::Gbk, direction, annotate, text, 0);
        if (byteForByte.rfind("ok: ", 0) != 0) std::abort();
        const std::string_view gbk = std::string_view(byteForByte).substr(4);
        std::string expected = "ok: ";
        for (std::size_t at = 0; at < gbk.size();) {
            const auto c = tesmadil::decodeChar(TextEncoding::Gbk, std::string_view(gbk).substr(at));
            if (c.status != tesmadil::DecodedChar::Ok) std::abort();
            tesmadil::encodeChar(TextEncoding::Utf8, c.codePoint, expected);
            at += c.length;
        }
        if (expected != whole) std::abort();
    }
    return 0;
}
