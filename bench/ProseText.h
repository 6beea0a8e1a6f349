#pragma once

#include <cstddef>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/encoding/TextCodec.h"

namespace tesmadil::bench {

// Dense GBK prose as people write it, from real text no one here wrote (Debian's fortunes-zh:
// sayings, Tang and Song poems): its UTF-8 made GBK, with every ASCII byte but the line breaks
// left out, so that one-byte characters come where a line ends. Repeated to about `bytes`
// bytes; empty when fortunes-zh is not installed.
inline std::string proseText(std::size_t bytes) {
    std::string gbk;
    for (const char* name : {"chinese", "tang300", "song100"}) {
        std::ifstream in(std::string("/usr/share/games/fortunes/") + name, std::ios::binary);
        const std::string utf8((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bool lineHasText = false;
        for (std::size_t at = 0; at < utf8.size();) {
            const DecodedChar c = decodeChar(TextEncoding::Utf8, std::string_view(utf8).substr(at));
            at += c.length > 0 ? c.length : 1;
            if (c.status != DecodedChar::Ok) continue;
            if (c.codePoint == '\n') {
                if (lineHasText) gbk += '\n';
                lineHasText = false;
            } else if (c.codePoint >= 0x80 && encodeChar(TextEncoding::Gbk, c.codePoint, gbk)) {
                lineHasText = true;
            }
        }
    }
    if (gbk.empty()) return gbk;
    std::string text;
    text.reserve(bytes + gbk.size());
    while (text.size() < bytes) text += gbk;
    // Cut after a line break, so that the text ends on a whole character.
    const std::size_t end = text.rfind('\n', bytes);
    text.resize(end == std::string::npos ? bytes : end + 1);
    return text;
}

}  // namespace tesmadil::bench
