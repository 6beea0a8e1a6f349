#pragma once

#include <optional>

#include "core/encoding/TextCodec.h"
#include "tesmadil/tesmadil.h"

namespace tesmadil {

// The library's name for an encoding of the engine's; none is Auto, found from the text.
inline Encoding publicEncoding(std::optional<TextEncoding> encoding) {
    if (!encoding) return Encoding::Auto;
    switch (*encoding) {
    case TextEncoding::Gbk:
        return Encoding::Gbk;
    case TextEncoding::Gb18030:
        return Encoding::Gb18030;
    case TextEncoding::Utf16Le:
        return Encoding::Utf16Le;
    case TextEncoding::Utf16Be:
        return Encoding::Utf16Be;
    case TextEncoding::Big5:
        return Encoding::Big5;
    case TextEncoding::Utf8:
        break;
    }
    return Encoding::Utf8;
}

}  // namespace tesmadil
