/*
 * Converts between GBK byte strings and UTF-16 wide strings. wideFromGbk copies ASCII bytes
 * through, decodes other characters as GBK and then GB18030, and emits U+FFFD for each byte
 * neither accepts. gbkFromWide reverses this, joining surrogate pairs before encoding.
 */
#include "win32/WideText.h"

#include "core/encoding/TextCodec.h"

namespace {

// Code points from 0x10000 become a surrogate pair: 0x1F600 gives 0xD83D then 0xDE00.
void appendCodePoint(std::wstring& out, std::uint32_t cp) {
    if (cp >= 0x10000) {
        out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        out += static_cast<wchar_t>(cp);
    }
}

}  // namespace

std::wstring wideFromGbk(std::string_view bytes) {
    std::wstring out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        const auto lead = static_cast<unsigned char>(bytes[0]);
        if (lead < 0x80) {
            out += static_cast<wchar_t>(lead);
            bytes.remove_prefix(1);
            continue;
        }
        auto c = tesmadil::decodeChar(tesmadil::TextEncoding::Gbk, bytes);
        // GB18030 is tried only after GBK rejects the bytes.
        if (c.status != tesmadil::DecodedChar::Ok) c = tesmadil::decodeChar(tesmadil::TextEncoding::Gb18030, bytes);
        if (c.status == tesmadil::DecodedChar::Ok) {
            appendCodePoint(out, c.codePoint);
            bytes.remove_prefix(c.length);
        } else {
            out += L'\uFFFD';
            // Skipping a single byte lets the next byte start a fresh character.
            bytes.remove_prefix(1);
        }
    }
    return out;
}

std::string gbkFromWide(std::wstring_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t at = 0; at < text.size(); ++at) {
        // The cast keeps the unit within 0 to 0xFFFF whatever wchar_t's width or sign.
        std::uint32_t cp = static_cast<std::uint16_t>(text[at]);
        if (cp < 0x80) {
            out += static_cast<char>(cp);
            continue;
        }
        if (cp >= 0xD800 && cp < 0xDC00 && at + 1 < text.size() &&
            text[at + 1] >= 0xDC00 && text[at + 1] < 0xE000) {
            // 0xD83D followed by 0xDE00 rebuilds 0x1F600, and at moves past the low half.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint16_t>(text[++at]) - 0xDC00);
        }
        if (!tesmadil::encodeChar(tesmadil::TextEncoding::Gbk, cp, out) &&
            !tesmadil::encodeChar(tesmadil::TextEncoding::Gb18030, cp, out))
            out += '?';  // a lone surrogate, which no encoding holds
    }
    return out;
}
