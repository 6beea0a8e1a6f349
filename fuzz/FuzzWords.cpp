// Conversion by words on any bytes: the first byte picks the direction, the region, the
// annotation and the encodings; the rest is the text. Cut into pieces anywhere, a text converts
// as it does whole, and a text that is refused is refused either way.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/Errors.h"
#include "core/words/WordStream.h"

namespace {

using namespace tesmadil;

std::string convert(const words::WordConverter& converter, TextEncoding in, TextEncoding out,
                    std::string_view text, std::size_t piece, bool& refused) {
    words::WordStream stream(converter, in, out);
    std::string result;
    refused = false;
    try {
        for (std::size_t at = 0;; at += piece) {
            const bool last = at + piece >= text.size();
            stream.convert(text.substr(std::min(at, text.size()), piece), last, result);
            if (last) break;
        }
    } catch (const Error&) {
        refused = true;
        result.clear();
    }
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const unsigned choice = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    constexpr TextEncoding kEncodings[] = {TextEncoding::Utf8, TextEncoding::Gbk, TextEncoding::Gb18030,
                                           TextEncoding::Utf16Le, TextEncoding::Utf16Be, TextEncoding::Big5};
    const Direction direction = (choice & 1) ? Direction::FTJ : Direction::JTF;
    const auto region = static_cast<words::Region>((choice >> 1) % 3);
    const bool annotate = (choice & 8) != 0;
    const TextEncoding in = kEncodings[(choice >> 4) % 6];
    const TextEncoding out = (choice & 0x80) ? TextEncoding::Utf8 : in;
    const auto& converter = words::WordConverter::shared(direction, annotate, region);
    bool wholeRefused = false, piecesRefused = false;
    const std::string whole = convert(converter, in, out, text, text.size() + 1, wholeRefused);
    const std::string pieces = convert(converter, in, out, text, 1 + choice % 7, piecesRefused);
    if (wholeRefused != piecesRefused || whole != pieces) __builtin_trap();
    return 0;
}
