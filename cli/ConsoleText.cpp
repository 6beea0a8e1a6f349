/*
 * Turns each write's bytes into UTF-16 one character at a time, keeping any cut-off tail in carry_
 * to finish on the next call.
 */
#include "cli/ConsoleText.h"

namespace tesmadil::cli {

std::u16string ConsoleText::take(std::string_view bytes) {
    std::string joined;
    if (!carry_.empty()) {
        joined = carry_ + std::string(bytes);
        carry_.clear();
        bytes = joined;
    }
    std::u16string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const DecodedChar c = decodeChar(encoding_, bytes);
        // The rest is kept whole and decoding stops; it is read again in front of the next write.
        if (c.status == DecodedChar::Incomplete) {
            carry_.assign(bytes);
            break;
        }
        const bool ok = c.status == DecodedChar::Ok;
        const std::uint32_t cp = ok ? c.codePoint : 0xFFFD;
        // A bad byte moves on by one byte only, so decoding picks up again right after it.
        bytes.remove_prefix(ok ? c.length : 1);
        const bool mark = !started_ && cp == 0xFEFF;
        started_ = true;
        if (mark) continue;
        // Above the 16-bit range a surrogate pair is written: U+20000 gives 0x10000 above the
        // base, so 0xD800+0x40=0xD840 and 0xDC00+0=0xDC00.
        if (cp >= 0x10000) {
            text += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            text += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            text += static_cast<char16_t>(cp);
        }
    }
    return text;
}

}  // namespace tesmadil::cli
