// The conversion of texts in every encoding: read in one piece and read in pieces cut anywhere
// (differently in each reading), the result must be the same, also when it is a refusal; and
// GBK written out as UTF-8 must be the byte-for-byte GBK result, decoded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/CharDictionary.h"
#include "core/TextCodec.h"
#include "core/TextConversion.h"
#include "core/TwoPassConversion.h"
#include "data/EmbeddedResources.h"

namespace {

using tesmadil::TextEncoding;

const tesmadil::CharDictionary& shipped() {
    static const tesmadil::CharDictionary table = tesmadil::CharDictionary::fromListBytes(
        tesmadil::embeddedResources().load("Jdic", "txt"),
        tesmadil::embeddedResources().load("Fdic", "txt"));
    return table;
}

constexpr TextEncoding kEncodings[] = {TextEncoding::Gbk,     TextEncoding::Gb18030,
                                       TextEncoding::Utf8,    TextEncoding::Utf16Le,
                                       TextEncoding::Utf16Be, TextEncoding::Big5};

// The whole conversion, the text given in pieces of the lengths the seed picks (0 for one piece).
std::string convert(std::optional<TextEncoding> input, std::optional<TextEncoding> output,
                    tesmadil::Direction direction, bool annotate, std::string_view text,
                    unsigned seed) {
    try {
        tesmadil::TwoPassConversion conversion(shipped(), direction, annotate, input, output);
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

}  // namespace

// Input: the input encoding (6 and above: found from the text), the output encoding (6 and
// above: the input's), a flags byte (direction, annotation), a seed for the cuts, then the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    const std::optional<TextEncoding> input =
        data[0] % 7 < 6 ? std::optional(kEncodings[data[0] % 7]) : std::nullopt;
    const std::optional<TextEncoding> output =
        data[1] % 7 < 6 ? std::optional(kEncodings[data[1] % 7]) : std::nullopt;
    const auto direction = data[2] & 1 ? tesmadil::Direction::FTJ : tesmadil::Direction::JTF;
    const bool annotate = (data[2] & 2) != 0;
    const unsigned seed = data[3] | 1u;
    const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);

    const std::string whole = convert(input, output, direction, annotate, text, 0);
    const std::string cut = convert(input, output, direction, annotate, text, seed);
    if (whole != cut) std::abort();

    if (input == TextEncoding::Gbk && output == TextEncoding::Utf8 && whole.rfind("ok: ", 0) == 0) {
        const std::string gbk = tesmadil::convertWholeText(shipped(), text, direction, annotate);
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
