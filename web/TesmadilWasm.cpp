// The engine as a WebAssembly module for JavaScript (web/engine.js): plain C calls over one
// input buffer and one result, so a short call costs a copy in, the conversion and a copy out.
//
// Encodings cross by name ("utf-8", "gbk", ... or "auto"), written by JavaScript into one of two
// name slots (tw_name); the module parses them, so no numbering is shared with JavaScript. Every
// call that can fail returns a result whose `kind` says how (0 for success); its text is then the
// message, and `offset`, `line` and `column` place the byte at fault.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/encoding/EncodingDetector.h"
#include "core/encoding/TextCodec.h"
#include "core/files/TextFile.h"
#include "data/EmbeddedResources.h"
#include "tesmadil/tesmadil.h"

namespace {

using tesmadil::Encoding;
using tesmadil::TextEncoding;

// How a call went, as JavaScript tells its errors apart.
enum Kind : std::uint32_t {
    kOk = 0,
    kInvalid = 1,      // bytes not valid in their encoding
    kUnencodable = 2,  // a character the encoding cannot hold
    kUnclear = 3,      // an encoding that cannot be told from the text
    kOther = 4,
    kNotText = 5,      // bytes that are no text in any encoding (a program, an image)
    kBadName = 6,      // an encoding name the module does not know
    kForeign = 7,      // a text plainly not Chinese: Korean, Japanese, an 8-bit encoding, ...
};

// What a text that is not Chinese looks like, by a name JavaScript knows it by.
std::string foreignName(tesmadil::ForeignText kind) {
    switch (kind) {
    case tesmadil::ForeignText::EucKr:
        return "euc-kr";
    case tesmadil::ForeignText::EucJp:
        return "euc-jp";
    case tesmadil::ForeignText::ShiftJis:
        return "shift-jis";
    case tesmadil::ForeignText::Japanese:
        return "japanese";
    case tesmadil::ForeignText::Korean:
        return "korean";
    case tesmadil::ForeignText::EightBit:
        return "8-bit";
    case tesmadil::ForeignText::Hz:
        return "hz";
    case tesmadil::ForeignText::Iso2022:
        return "iso-2022";
    case tesmadil::ForeignText::Binary:
        break;
    }
    return "binary";
}

// What JavaScript reads after a call: where the result lies, how long it is, how the call went,
// flags of the call's own, and the place of the byte at fault (doubles, as JavaScript numbers
// are).
struct Result {
    const char* data;
    std::uint32_t size;
    std::uint32_t kind;
    std::uint32_t flags;
    std::uint32_t unused;  // the doubles start at byte 24
    double offset;
    double line;
    double column;
};
static_assert(sizeof(Result) == 48);

Result result;
std::string resultText;
std::string input;
char names[2][32];

Result* finish(std::string&& text, std::uint32_t kind = kOk, double offset = 0) {
    resultText = std::move(text);
    result = {resultText.data(), static_cast<std::uint32_t>(resultText.size()), kind, 0, 0, offset,
              0, 0};
    return &result;
}

// The line and column (from 1, in characters) of byte `offset` of the text.
void place(std::string_view text, std::optional<TextEncoding> encoding, std::uint64_t offset) {
    const TextEncoding reading = encoding.value_or(TextEncoding::Gbk);
    std::uint64_t line = 1, column = 1;
    for (std::size_t at = 0; at < text.size() && at < offset;) {
        const tesmadil::DecodedChar c = tesmadil::decodeChar(reading, text.substr(at));
        const std::size_t length = c.status == tesmadil::DecodedChar::Ok ? c.length : 1;
        if (c.status == tesmadil::DecodedChar::Ok && c.codePoint == '\n') {
            ++line;
            column = 1;
        } else if (!(c.status == tesmadil::DecodedChar::Ok && c.codePoint == 0xFEFF && at == 0)) {
            ++column;
        }
        at += length;
    }
    result.line = static_cast<double>(line);
    result.column = static_cast<double>(column);
}

Result* fail(std::uint32_t kind, const std::string& message, std::string_view text,
             std::optional<TextEncoding> encoding, std::uint64_t offset) {
    finish(std::string(message), kind, static_cast<double>(offset));
    place(text, encoding, offset);
    return &result;
}

// An encoding by the names users know it by, in any case, '_' for '-'; nothing for "auto".
// False when the name is none of them.
bool parseName(const char* name, std::optional<TextEncoding>& encoding) {
    std::string n(name);
    for (char& c : n) c = c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static constexpr struct {
        std::string_view name;
        TextEncoding encoding;
    } known[] = {
        {"utf-8", TextEncoding::Utf8},        {"utf8", TextEncoding::Utf8},
        {"gbk", TextEncoding::Gbk},           {"cp936", TextEncoding::Gbk},
        {"gb18030", TextEncoding::Gb18030},   {"utf-16le", TextEncoding::Utf16Le},
        {"utf16le", TextEncoding::Utf16Le},   {"utf-16be", TextEncoding::Utf16Be},
        {"utf16be", TextEncoding::Utf16Be},   {"big5", TextEncoding::Big5},
        {"cp950", TextEncoding::Big5},
    };
    if (n == "auto") {
        encoding.reset();
        return true;
    }
    for (const auto& k : known) {
        if (k.name == n) {
            encoding = k.encoding;
            return true;
        }
    }
    return false;
}

// The name JavaScript knows an encoding by: "utf-8", "gbk", "utf-16le", ...
std::string nameOf(TextEncoding encoding) {
    std::string name(tesmadil::encodingName(encoding));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

Encoding libraryEncoding(std::optional<TextEncoding> encoding) {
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

Result* badName(const char* name) {
    return finish("Unknown encoding \"" + std::string(name) + "\"", kBadName);
}

// The library's errors: a character that cannot be written, or bytes that are no character.
Result* conversionFailure(const tesmadil::ConversionError& error, std::string_view text,
                          std::optional<TextEncoding> encoding) {
    const std::string message = error.what();
    const std::uint32_t kind = message.find("cannot be written") != std::string::npos ? kUnencodable
                               : message.find("encoding is unclear") != std::string::npos ? kUnclear
                                                                                          : kInvalid;
    return fail(kind, message, text, encoding, error.offset());
}

const tesmadil::Converter& converter(int target, int annotate, Encoding encoding) {
    // Made on first use and kept: each holds its tables, shared by every call after.
    static std::unique_ptr<tesmadil::Converter> made[2][2][7];
    auto& slot = made[target != 0][annotate != 0][static_cast<int>(encoding)];
    if (!slot) {
        slot = std::make_unique<tesmadil::Converter>(
            target != 0 ? tesmadil::Target::Simplified : tesmadil::Target::Traditional,
            tesmadil::Options().annotate(annotate != 0).encoding(encoding));
    }
    return *slot;
}

struct Stream {
    tesmadil::StreamConverter converter;
    std::optional<TextEncoding> encoding;
};

// A piece's failure; its offset counts from the start of the text, whose line and column
// tw_place finds, given the whole text.
Result* streamFailure(const tesmadil::ConversionError& error) {
    const std::string message = error.what();
    const bool unencodable = message.find("cannot be written") != std::string::npos;
    return finish(std::string(message), unencodable ? kUnencodable : kInvalid,
                  static_cast<double>(error.offset()));
}

}  // namespace

extern "C" {

// The input buffer, room for `size` bytes; JavaScript writes the text there before a call.
__attribute__((export_name("tw_input"))) char* tw_input(std::uint32_t size) {
    if (input.size() < size) input.resize(size);
    return input.data();
}

// Name slot 0 or 1 (31 bytes and a NUL), where JavaScript writes an encoding's name.
__attribute__((export_name("tw_name"))) char* tw_name(int slot) { return names[slot != 0]; }

// The input's `size` bytes converted in their own encoding (name slot 0); `target` 0
// traditional, 1 simplified.
__attribute__((export_name("tw_convert"))) Result* tw_convert(std::uint32_t size, int target,
                                                              int annotate) {
    std::optional<TextEncoding> encoding;
    if (!parseName(names[0], encoding)) return badName(names[0]);
    const std::string_view text(input.data(), size);
    try {
        std::string out;
        converter(target, annotate, libraryEncoding(encoding)).convert(text, out);
        return finish(std::move(out));
    } catch (const tesmadil::ConversionError& error) {
        return conversionFailure(error, text, encoding);
    }
}

// The input read in the encoding of name slot 0 and written in that of slot 1, character for
// character, a mark at the start kept as a character. As a file is saved: `mark` 1 writes the
// second's byte-order mark first, 2 none, and both drop a mark read at the start; `lines` 1
// writes every line break as CR LF, and with it UTF-16 always gets its mark.
__attribute__((export_name("tw_transcode"))) Result* tw_transcode(std::uint32_t size, int mark,
                                                                  int lines) {
    std::optional<TextEncoding> from, to;
    if (!parseName(names[0], from) || !from) return badName(names[0]);
    if (!parseName(names[1], to) || !to) return badName(names[1]);
    const std::string_view text(input.data(), size);
    std::string written;
    written.reserve(size + size / 2);
    const bool utf16 = *to == TextEncoding::Utf16Le || *to == TextEncoding::Utf16Be;
    if (mark == 1 || (lines != 0 && mark != 2 && utf16)) written += tesmadil::byteOrderMark(*to);
    std::size_t at = 0;
    if (mark != 0 || lines != 0) {
        const tesmadil::DecodedChar first = tesmadil::decodeChar(*from, text);
        if (first.status == tesmadil::DecodedChar::Ok && first.codePoint == 0xFEFF) at = first.length;
    }
    while (at < text.size()) {
        const tesmadil::DecodedChar c = tesmadil::decodeChar(*from, text.substr(at));
        if (c.status != tesmadil::DecodedChar::Ok) {
            return fail(kInvalid, tesmadil::EncodingError(tesmadil::encodingName(*from), at).what(),
                        text, from, at);
        }
        std::uint32_t cp = c.codePoint;
        if (lines != 0 && (cp == '\n' || cp == '\r')) {
            // CR LF, CR and LF alike become CR LF, as a saved file has them.
            if (cp == '\r' && at + c.length < text.size()) {
                const tesmadil::DecodedChar next = tesmadil::decodeChar(*from, text.substr(at + c.length));
                if (next.status == tesmadil::DecodedChar::Ok && next.codePoint == '\n') at += next.length;
            }
            tesmadil::encodeChar(*to, '\r', written);
            cp = '\n';
        }
        if (!tesmadil::encodeChar(*to, cp, written)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
            return fail(kUnencodable,
                        "The character " + std::string(code) + " at byte offset " + std::to_string(at) +
                            " cannot be written in " + std::string(tesmadil::encodingName(*to)),
                        text, from, at);
        }
        at += c.length;
    }
    return finish(std::move(written));
}

// The input in the encoding of name slot 0 as a person may read it: its first `most`
// characters as UTF-8 (a byte-order mark left out, CR LF as LF, bytes that are no character as
// U+FFFD), and in `offset` how many characters the whole text has.
__attribute__((export_name("tw_display"))) Result* tw_display(std::uint32_t size, double most) {
    std::optional<TextEncoding> encoding;
    if (!parseName(names[0], encoding) || !encoding) return badName(names[0]);
    const std::string_view text(input.data(), size);
    std::string shown;
    double count = 0;
    for (std::size_t at = 0; at < text.size();) {
        const tesmadil::DecodedChar c = tesmadil::decodeChar(*encoding, text.substr(at));
        const bool ok = c.status == tesmadil::DecodedChar::Ok;
        at += ok ? c.length : 1;
        if (ok && at == c.length && c.codePoint == 0xFEFF) continue;
        if (ok && c.codePoint == '\r' && at < text.size()) {
            const tesmadil::DecodedChar next = tesmadil::decodeChar(*encoding, text.substr(at));
            if (next.status == tesmadil::DecodedChar::Ok && next.codePoint == '\n') continue;
        }
        if (count < most) tesmadil::encodeChar(TextEncoding::Utf8, ok ? c.codePoint : 0xFFFD, shown);
        ++count;
    }
    finish(std::move(shown));
    result.offset = count;
    return &result;
}

// A text whose encoding cannot be told: the message, then the likely encodings' names, one a
// line. A text that is not Chinese fails as such (binary data as no text), and the first line
// after the message says what it looks like.
Result* unclear(const tesmadil::UnclearEncodingError& error) {
    std::string message = error.what();
    std::uint32_t kind = kUnclear;
    if (const auto* foreign = dynamic_cast<const tesmadil::ForeignTextError*>(&error)) {
        kind = foreign->kind() == tesmadil::ForeignText::Binary ? kNotText : kForeign;
        message += "\n" + foreignName(foreign->kind());
    }
    for (const TextEncoding likely : error.likely()) message += "\n" + nameOf(likely);
    return finish(std::move(message), kind);
}

// The input's encoding found from the text, as the converter finds it: its name as the result;
// in `flags` 1 when it starts with a byte-order mark. An unclear one fails (unclear()).
__attribute__((export_name("tw_detect"))) Result* tw_detect(std::uint32_t size) {
    const std::string_view text(input.data(), size);
    try {
        tesmadil::EncodingDetector detector;
        detector.feed(text, true);
        finish(nameOf(detector.encoding()));
        result.flags = detector.marked() ? 1 : 0;
        return &result;
    } catch (const tesmadil::UnclearEncodingError& error) {
        return unclear(error);
    } catch (const tesmadil::EncodingError& error) {
        return fail(kInvalid, error.what(), text, std::nullopt, error.offset());
    }
}

// The input as a file is opened, by the window's rule (readTextFile): the encoding found, or
// GBK byte for byte where it cannot be told. The result is the encoding's name; `flags` 1 a
// byte-order mark, 2 line feeds alone between the lines, 4 taken as GBK for want of a clear
// encoding (the message then follows the name, after a line break). A text that is not
// Chinese, or no text at all, is refused as the converter refuses it (unclear()).
__attribute__((export_name("tw_open"))) Result* tw_open(std::uint32_t size) {
    const std::string_view text(input.data(), size);
    try {
        const tesmadil::OpenedText opened = tesmadil::readTextFile(text);
        std::string named = nameOf(opened.encoding.encoding);
        if (!opened.notice.empty()) named += "\n" + opened.notice;
        finish(std::move(named));
        result.flags = (opened.encoding.byteOrderMark ? 1 : 0) | (opened.encoding.lineFeeds ? 2 : 0) |
                       (opened.notice.empty() ? 0 : 4);
        return &result;
    } catch (const tesmadil::ForeignTextError& error) {
        return unclear(error);
    } catch (const tesmadil::EncodingError& error) {
        tesmadil::EncodingDetector detector;
        detector.feed(text, true);
        return fail(kInvalid, error.what(), text, detector.named(), error.offset());
    } catch (const std::exception& error) {
        return finish(error.what(), kOther);
    }
}

// A text converted in pieces, for texts too large for one call: every piece through
// tw_stream_scan, then the same bytes again through tw_stream_convert. The encoding is that of
// name slot 0; null for a name the module does not know.
__attribute__((export_name("tw_stream_new"))) Stream* tw_stream_new(int target, int annotate) {
    std::optional<TextEncoding> encoding;
    if (!parseName(names[0], encoding)) return nullptr;
    return new Stream{tesmadil::StreamConverter(
                          target != 0 ? tesmadil::Target::Simplified : tesmadil::Target::Traditional,
                          tesmadil::Options().annotate(annotate != 0).encoding(libraryEncoding(encoding))),
                      encoding};
}

__attribute__((export_name("tw_stream_scan"))) Result* tw_stream_scan(Stream* stream,
                                                                      std::uint32_t size, int last) {
    const std::string_view piece(input.data(), size);
    try {
        stream->converter.scan(piece, last != 0);
        return finish(std::string());
    } catch (const tesmadil::ConversionError& error) {
        return streamFailure(error);
    } catch (const std::exception& error) {
        return finish(error.what(), kOther);
    }
}

__attribute__((export_name("tw_stream_convert"))) Result* tw_stream_convert(
    Stream* stream, std::uint32_t size, int last) {
    const std::string_view piece(input.data(), size);
    try {
        std::string out;
        stream->converter.convert(piece, last != 0, out);
        return finish(std::move(out));
    } catch (const tesmadil::ConversionError& error) {
        return streamFailure(error);
    } catch (const std::exception& error) {
        return finish(error.what(), kOther);
    }
}

// The line and column of byte `offset` of the input, read in the encoding of name slot 0 (GBK
// for "auto"), in the result's `line` and `column`.
__attribute__((export_name("tw_place"))) Result* tw_place(std::uint32_t size, double offset) {
    std::optional<TextEncoding> encoding;
    if (!parseName(names[0], encoding)) return badName(names[0]);
    finish(std::string());
    place(std::string_view(input.data(), size), encoding, static_cast<std::uint64_t>(offset));
    return &result;
}

__attribute__((export_name("tw_stream_free"))) void tw_stream_free(Stream* stream) { delete stream; }

// The built-in table's list `which` (0 simplified, 1 traditional) as the GBK bytes the
// window installs: one character a line, CR LF.
__attribute__((export_name("tw_list"))) Result* tw_list(int which) {
    return finish(std::string(tesmadil::embeddedResources().load(which == 0 ? "Jdic" : "Fdic", "txt")));
}

__attribute__((export_name("tw_version"))) Result* tw_version() {
    return finish(std::string(tesmadil::version()));
}

}  // extern "C"
