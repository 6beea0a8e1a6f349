#include "core/engine/HeldTextConversion.h"

#include <cstdint>

#include "core/encoding/ConvertedTextMark.h"
#include "core/encoding/EncodingDetector.h"
#include "core/engine/FinalForm.h"
#include "core/kernels/Utf8Steps.h"

namespace tesmadil {
namespace {

constexpr std::uint32_t kByteOrderMark = 0xFEFF;
using DecodedForms = ExpansionCache::DecodedForms;

// The first walk's findings.
struct Checked {
    bool valid = true;
    std::size_t invalidAt = 0;  // the first byte that is no character, when not valid
    bool marked = false;        // started with a byte-order mark, which is no character here
    unsigned present = 0;       // the asked strings the text's GB18030 spelling holds
};

// One character at `at`; ASCII, and UTF-8's characters of two and three bytes, taken without
// the general decoder.
inline DecodedChar charAt(TextEncoding encoding, std::string_view text, std::size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const unsigned byte = *p;
    if (encoding == TextEncoding::Utf8) {
        if (byte < 0x80) return {DecodedChar::Ok, 1, byte};
        std::uint32_t cp = 0;
        const auto* const end = reinterpret_cast<const unsigned char*>(text.data()) + text.size();
        if (const std::size_t length = kernels::shortUtf8(p, end, cp))
            return {DecodedChar::Ok, static_cast<std::uint8_t>(length), cp};
    } else if (byte < 0x80 && encoding != TextEncoding::Utf16Le &&
               encoding != TextEncoding::Utf16Be) {
        return {DecodedChar::Ok, 1, byte};
    }
    return decodeChar(encoding, text.substr(at));
}

// Calls visit(code point, offset, length) for each character but a byte-order mark at the
// start; stops at the first byte that is no character.
template <class Visit>
Checked walk(TextEncoding encoding, std::string_view text, Visit&& visit) {
    Checked checked;
    const bool hasMark = !byteOrderMark(encoding).empty();
    for (std::size_t at = 0; at < text.size();) {
        const DecodedChar c = charAt(encoding, text, at);
        if (c.status != DecodedChar::Ok) {
            checked.valid = false;
            checked.invalidAt = at;
            return checked;
        }
        if (at == 0 && hasMark && c.codePoint == kByteOrderMark) {
            checked.marked = true;
        } else {
            visit(c.codePoint, at, c.length);
        }
        at += c.length;
    }
    return checked;
}

Checked checkDecoded(const ExpansionCache& cache, TextEncoding encoding, std::string_view text) {
    if (const SpellingWatch* watch = cache.spellingWatch()) {
        unsigned previous = 0, seen = 0;
        Checked checked = walk(encoding, text, [&](std::uint32_t cp, std::size_t, std::size_t) {
            SpellingWatch::step(watch->partOf(cp), previous, seen);
        });
        checked.present = seen;
        return checked;
    }
    // More strings than a watch keeps: the text spelt out.
    std::string spelling;
    Checked checked = walk(encoding, text, [&](std::uint32_t cp, std::size_t, std::size_t) {
        encodeChar(TextEncoding::Gb18030, cp, spelling);
    });
    checked.present = cache.presenceIn(spelling);
    return checked;
}

bool convertByteForByte(const ExpansionCache& cache, std::string_view text, std::string& out) {
    const ExpansionCache::Forms* forms = cache.forms(cache.presenceIn(text));
    if (!forms) return false;
    forms->expansion().convert(text, true, out);
    return true;
}

// Each character's final form written in the text's own encoding.
void writeDecoded(const ExpansionCache::Forms& forms, TextEncoding encoding, std::string_view text,
                  bool marked, std::string& out) {
    const bool utf16 = encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
    // A valid character of these is spelt one way only, so it goes out as it came in.
    const bool copySame = utf16 || encoding == TextEncoding::Utf8;
    const DecodedForms& decoded = forms.decoded(encoding);
    const std::uint32_t* const at = decoded.at.data();
    const std::size_t start = out.size();
    out.reserve(start + text.size() + text.size() / 2 + 8);
    if (marksConvertedText(encoding, marked)) out += byteOrderMark(encoding);
    const auto fail = [&](std::uint32_t cp, std::size_t offset) {
        out.resize(start);
        throwCannotWrite(cp, offset, encoding);
    };
    walk(encoding, text, [&](std::uint32_t cp, std::size_t offset, std::size_t length) {
        const std::uint32_t entry = cp < 0x10000 ? at[cp] : DecodedForms::kSame;
        if (entry == DecodedForms::kSame) {
            if (copySame) {
                out.append(text.data() + offset, length);
            } else if (!encodeChar(encoding, cp, out)) {
                fail(cp, offset);
            }
        } else if (entry == DecodedForms::kUnwritable) {
            fail(decoded.failing.at(cp), offset);
        } else if (entry == DecodedForms::kLong) {
            std::uint32_t failing = 0;
            if (!appendFinalForm(forms.expansion(), cp, encoding, out, failing)) fail(failing, offset);
        } else {
            out += decoded.form(entry);
        }
    });
}

}  // namespace

bool convertHeldText(const ExpansionCache& cache, std::string_view text,
                     std::optional<TextEncoding> encoding, std::string& out) {
    if (!cache.tracksPresence()) return false;
    if (!encoding) encoding = detectEncoding(text);
    Checked checked;
    if (*encoding == TextEncoding::Gbk) {
        return convertByteForByte(cache, text, out);
    } else if (*encoding == TextEncoding::Gb18030) {
        // Byte for byte too, once it has proved valid.
        checked = walk(*encoding, text, [](std::uint32_t, std::size_t, std::size_t) {});
        if (!checked.valid) throw EncodingError(encodingName(*encoding), checked.invalidAt);
        return convertByteForByte(cache, text, out);
    } else {
        checked = checkDecoded(cache, *encoding, text);
        if (!checked.valid) throw EncodingError(encodingName(*encoding), checked.invalidAt);
    }
    if (text.empty()) {
        out += emptyConvertedText(*encoding);
        return true;
    }
    const ExpansionCache::Forms* forms = cache.forms(checked.present);
    if (!forms) return false;
    writeDecoded(*forms, *encoding, text, checked.marked, out);
    return true;
}

}  // namespace tesmadil
