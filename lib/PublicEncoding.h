#pragma once

#include <array>
#include <optional>
#include <utility>

#include "core/encoding/TextCodec.h"
#include "tesmadil/tesmadil.h"

namespace tesmadil {

// The library's names for the engine's encodings, both ways from one list; Auto (found from the
// text) has no engine encoding.
inline constexpr std::array<std::pair<Encoding, TextEncoding>, 6> kPublicEncodings{{
    {Encoding::Utf8, TextEncoding::Utf8},
    {Encoding::Gbk, TextEncoding::Gbk},
    {Encoding::Gb18030, TextEncoding::Gb18030},
    {Encoding::Utf16Le, TextEncoding::Utf16Le},
    {Encoding::Utf16Be, TextEncoding::Utf16Be},
    {Encoding::Big5, TextEncoding::Big5},
}};

static_assert(kPublicEncodings.size() == kEncodingCount, "every engine encoding has a public name");

inline Encoding publicEncoding(std::optional<TextEncoding> encoding) {
    if (encoding) {
        for (const auto& [named, engine] : kPublicEncodings) {
            if (engine == *encoding) return named;
        }
    }
    return Encoding::Auto;
}

// A value outside the enumeration reads as UTF-8, as the library always took it.
inline std::optional<TextEncoding> engineEncoding(Encoding encoding) {
    if (encoding == Encoding::Auto) return std::nullopt;
    for (const auto& [named, engine] : kPublicEncodings) {
        if (named == encoding) return engine;
    }
    return TextEncoding::Utf8;
}

}  // namespace tesmadil
