#include "core/files/TextFile.h"

#include <optional>

#include "core/encoding/CodePointName.h"
#include "core/encoding/EncodingDetector.h"

namespace tesmadil {
namespace {

// The characters of a box's text: GBK, and GB18030 four-byte characters among them.
template <class Visit>
void readBox(std::string_view text, Visit&& visit) {
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view rest = text.substr(at);
        const auto second = rest.size() > 1 ? static_cast<unsigned char>(rest[1]) : 0;
        const TextEncoding encoding = second >= 0x30 && second <= 0x39 ? TextEncoding::Gb18030
                                                                       : TextEncoding::Gbk;
        const DecodedChar c = decodeChar(encoding, rest);
        if (c.status != DecodedChar::Ok) {
            visit(0xFFFFFFFFu, at);
            ++at;
            continue;
        }
        visit(c.codePoint, at);
        at += c.length;
    }
}

std::string codeText(std::uint32_t cp) {
    std::string shown;
    if (!encodeChar(TextEncoding::Gb18030, cp, shown)) shown = "?";
    return shown + " (" + codePointName(cp) + ")";
}

// Whether the bytes are valid GB18030 throughout and hold a character GBK does not have.
bool holdsGb18030FourByteChars(std::string_view bytes) {
    bool fourByte = false;
    for (std::size_t at = 0; at < bytes.size();) {
        const DecodedChar c = decodeChar(TextEncoding::Gb18030, bytes.substr(at));
        if (c.status != DecodedChar::Ok) return false;
        fourByte = fourByte || c.length == 4;
        at += c.length;
    }
    return fourByte;
}

bool validGbk(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const DecodedChar c = decodeChar(TextEncoding::Gbk, bytes.substr(at));
        if (c.status != DecodedChar::Ok) return false;
        at += c.length;
    }
    return true;
}

}  // namespace

FileEncoding savedFileEncoding(TextEncoding chosen, std::optional<bool> mark,
                               const std::optional<FileEncoding>& opened) {
    FileEncoding saved{chosen, false, false};
    const bool utf16 = chosen == TextEncoding::Utf16Le || chosen == TextEncoding::Utf16Be;
    saved.byteOrderMark = utf16 || mark.value_or(opened && opened->encoding == chosen && opened->byteOrderMark);
    saved.lineFeeds = chosen != TextEncoding::Gbk && opened && opened->lineFeeds;
    return saved;
}

std::string fileEncodingName(FileEncoding encoding) {
    std::string name(encodingName(encoding.encoding));
    if (encoding.byteOrderMark && encoding.encoding == TextEncoding::Utf8) name += " BOM";
    return name;
}

OpenedText readTextFile(std::string_view bytes) {
    OpenedText opened;
    EncodingDetector detector;
    detector.feed(bytes, true);
    std::optional<TextEncoding> found;
    try {
        found = detector.encoding();
    } catch (const ForeignTextError&) {
        throw;  // converting it would rewrite it as if it were GBK
    } catch (const UnclearEncodingError& error) {
        opened.notice = std::string(error.what()) + "; it is shown as GBK";
    } catch (const EncodingError& error) {
        // GBK with bytes that are no character is still the window's GBK, byte for byte.
        if (detector.marked() || detector.named() != TextEncoding::Gbk) throw;
    }
    if (!found || *found == TextEncoding::Gbk || (*found == TextEncoding::Gb18030 && !detector.marked())) {
        // GBK, byte for byte. Four-byte GB18030 characters in a text valid as GB18030 make it
        // GB18030: the boxes hold those bytes as they are, and GBK could not write them back.
        // (Valid GBK holds none.)
        opened.text.assign(bytes);
        if (found != TextEncoding::Gbk && holdsGb18030FourByteChars(bytes))
            opened.encoding = {TextEncoding::Gb18030, false};
        else
            opened.strayBytes = !validGbk(bytes);
        return opened;
    }
    opened.encoding = {*found, detector.marked()};
    const TextEncoding encoding = opened.encoding.encoding;
    std::size_t at = byteOrderMark(encoding).size();
    // A file with LF alone between its lines gets them back so when it is saved.
    const bool utf16 = encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
    if (!utf16) {
        opened.encoding.lineFeeds = bytes.find('\n') != std::string_view::npos &&
                                    bytes.find('\r') == std::string_view::npos;
    }
    if (!opened.encoding.byteOrderMark) at = 0;
    opened.text.reserve(bytes.size());
    while (at < bytes.size()) {
        const DecodedChar c = decodeChar(encoding, bytes.substr(at));
        if (c.status != DecodedChar::Ok) throw EncodingError(encodingName(encoding), at);
        // GBK where GBK holds the character, its GB18030 bytes where it does not.
        if (!encodeChar(TextEncoding::Gbk, c.codePoint, opened.text))
            encodeChar(TextEncoding::Gb18030, c.codePoint, opened.text);
        at += c.length;
    }
    if (utf16) {
        opened.encoding.lineFeeds = opened.text.find('\n') != std::string::npos &&
                                    opened.text.find('\r') == std::string::npos;
    }
    return opened;
}

std::string writeTextFile(std::string_view text, FileEncoding encoding) {
    if (encoding.encoding == TextEncoding::Gbk) {
        readBox(text, [&](std::uint32_t cp, std::size_t at) {
            if (cp != 0xFFFFFFFFu && text.size() - at >= 4 &&
                static_cast<unsigned char>(text[at + 1]) >= 0x30 &&
                static_cast<unsigned char>(text[at + 1]) <= 0x39) {
                throw Error("The text holds " + codeText(cp) +
                            ", which GBK cannot hold; save it as UTF-8 or GB18030");
            }
        });
        return std::string(text);
    }
    std::string lines;
    if (encoding.lineFeeds) {
        lines.reserve(text.size());
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') continue;
            lines += text[at];
        }
        text = lines;
    }
    std::string out;
    if (encoding.byteOrderMark || encoding.encoding == TextEncoding::Utf16Le ||
        encoding.encoding == TextEncoding::Utf16Be)
        out += byteOrderMark(encoding.encoding);
    readBox(text, [&](std::uint32_t cp, std::size_t at) {
        if (cp == 0xFFFFFFFFu) {
            throw Error("The text cannot be written in " + fileEncodingName(encoding) +
                        ": the byte at offset " + std::to_string(at) + " is no character");
        }
        if (!encodeChar(encoding.encoding, cp, out)) {
            throw Error("The text holds " + codeText(cp) + ", which " +
                        fileEncodingName(encoding) + " cannot hold");
        }
    });
    return out;
}

}  // namespace tesmadil
