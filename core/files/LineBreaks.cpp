/*
 * Builds a copy of the text with every break written as CR LF, stepping through the other bytes
 * one character at a time with gbk::charLength.
 */
#include "core/files/LineBreaks.h"

#include "core/encoding/GbkWalk.h"

namespace tesmadil {

std::string adjustLineBreaks(std::string_view text) {
    std::string adjusted;
    adjusted.reserve(text.size() + text.size() / 16);
    for (std::size_t pos = 0; pos < text.size();) {
        const char byte = text[pos];
        if (byte == '\r' || byte == '\n') {
            adjusted += "\r\n";
            // Only CR directly followed by LF takes both bytes; "\n\r" takes one byte each and so
            // yields two breaks.
            pos += (byte == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ? 2 : 1;
        } else {
            const std::size_t length = gbk::charLength(text, pos);
            adjusted.append(text, pos, length);
            pos += length;
        }
    }
    return adjusted;
}

}  // namespace tesmadil
