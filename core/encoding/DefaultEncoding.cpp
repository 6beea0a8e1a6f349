/*
 * Maps each caller that hands over bytes to the encoding they are read in when none is named, and
 * to its user-facing name; no encoding means it is found from the text.
 */
#include "core/encoding/DefaultEncoding.h"

namespace tesmadil {

std::optional<TextEncoding> defaultEncoding(BytesCaller caller) {
    switch (caller) {
    case BytesCaller::Converter:
        return std::nullopt;
    case BytesCaller::Python:
        return TextEncoding::Gbk;
    case BytesCaller::Library:
    case BytesCaller::WebAssembly:
        break;
    }
    // Library and WebAssembly break out of the switch to here.
    return TextEncoding::Utf8;
}

std::string_view defaultEncodingName(BytesCaller caller) {
    const std::optional<TextEncoding> encoding = defaultEncoding(caller);
    if (!encoding) return "auto";
    // defaultEncoding returns only GBK or UTF-8 when it returns an encoding, so these two names
    // cover every case.
    return *encoding == TextEncoding::Gbk ? "gbk" : "utf-8";
}

}  // namespace tesmadil
