// The engine as a WebAssembly module for JavaScript (web/engine.js): plain C calls over one
// input buffer and one result, so a short call costs a copy in, the conversion and a copy out.
//
// Encodings cross by name ("utf-8", "gbk", ... or "auto"), written by JavaScript into one of three
// name slots (tw_name); the module reads them by the names every front end takes
// (core/encoding/EncodingNames.h), so no numbering is shared with JavaScript. The rules of files
// (how one is opened, how a save writes it, what a converted one is called) and the table's
// captions are the core's, reached through calls here, so that the page writes none of them. Every
// call that can fail returns a result whose `kind` says how (0 for success); its text is then the
// message, and `offset`, `line` and `column` place the byte at fault.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/encoding/CodePointName.h"
#include "core/encoding/EncodingDetector.h"
#include "core/encoding/EncodingNames.h"
#include "core/encoding/TextCodec.h"
#include "core/engine/CharDictionary.h"
#include "core/files/ConvertedFileName.h"
#include "core/files/TextFile.h"
#include "core/form/DictionaryCaptions.h"
#include "core/form/FormLayout.h"
#include "core/words/HanCharacter.h"
#include "core/words/RegionName.h"
#include "core/words/SuppliedWordTables.h"
#include "core/words/UserWords.h"
#include "core/words/WordConverter.h"
#include "core/stream/StreamDriver.h"
#include "core/stream/StringSink.h"
#include "core/stream/TextSource.h"
#include "data/BuiltInTable.h"
#include "lib/PublicEncoding.h"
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
    kNotUtf8 = 8,      // a string (Unicode text) given with another encoding than UTF-8
    kBadWords = 9,     // the user's words, or a region, that cannot be taken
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
    case tesmadil::ForeignText::Utf8Part:
        return "partly-utf-8";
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
char names[3][32];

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

// An encoding by any name the converter and Python take for it ("utf-8", "UTF8", "u8", "cp936",
// ...); nothing for "auto". "utf-16" is read by the mark at the start of `text`, and written
// little-endian. False when the name is none of them.
bool parseName(const char* name, std::optional<TextEncoding>& encoding, std::string_view text = {}) {
    const tesmadil::NamedEncoding named = tesmadil::lookupEncodingName(name);
    switch (named.kind) {
    case tesmadil::NamedEncoding::Automatic:
        encoding.reset();
        return true;
    case tesmadil::NamedEncoding::Text:
        encoding = named.encoding;
        return true;
    case tesmadil::NamedEncoding::Utf16ByMark:
        encoding = tesmadil::utf16OrderOfMark(text);
        return true;
    default:
        return false;
    }
}

// The name JavaScript knows an encoding by: "utf-8", "gbk", "utf-16le", ...
std::string nameOf(TextEncoding encoding) {
    std::string name(tesmadil::encodingName(encoding));
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}


Result* badName(const char* name) {
    return finish(tesmadil::refusedEncodingMessage(name, tesmadil::lookupEncodingName(name), true), kBadName);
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

// The text read in one encoding and written in another, character for character: `mark` 1
// writes the second's byte-order mark first, 2 none, and both drop a mark read at the start (0
// keeps it as a character); `lines` 1 writes every line break as CR LF, and with it UTF-16 always
// gets its mark.
Result* transcoded(std::string_view text, TextEncoding from, TextEncoding to, int mark, int lines) {
    std::string written;
    written.reserve(text.size() + text.size() / 2);
    const bool utf16 = to == TextEncoding::Utf16Le || to == TextEncoding::Utf16Be;
    if (mark == 1 || (lines != 0 && mark != 2 && utf16)) written += tesmadil::byteOrderMark(to);
    std::size_t at = 0;
    if (mark != 0 || lines != 0) {
        const tesmadil::DecodedChar first = tesmadil::decodeChar(from, text);
        if (first.status == tesmadil::DecodedChar::Ok && first.codePoint == 0xFEFF) at = first.length;
    }
    while (at < text.size()) {
        const tesmadil::DecodedChar c = tesmadil::decodeChar(from, text.substr(at));
        if (c.status != tesmadil::DecodedChar::Ok) {
            return fail(kInvalid, tesmadil::EncodingError(tesmadil::encodingName(from), at).what(),
                        text, from, at);
        }
        std::uint32_t cp = c.codePoint;
        if (lines != 0 && (cp == '\n' || cp == '\r')) {
            // CR LF, CR and LF alike become CR LF, as a saved file has them.
            if (cp == '\r' && at + c.length < text.size()) {
                const tesmadil::DecodedChar next = tesmadil::decodeChar(from, text.substr(at + c.length));
                if (next.status == tesmadil::DecodedChar::Ok && next.codePoint == '\n') at += next.length;
            }
            tesmadil::encodeChar(to, '\r', written);
            cp = '\n';
        }
        if (!tesmadil::encodeChar(to, cp, written)) {
            return fail(kUnencodable,
                        "The character " + tesmadil::codePointName(cp) + " at byte offset " + std::to_string(at) +
                            " cannot be written in " + std::string(tesmadil::encodingName(to)),
                        text, from, at);
        }
        at += c.length;
    }
    return finish(std::move(written));
}

// Conversion by words: the converter for a direction, annotation and region (name slot 2: "",
// "tw" or "hk"), with the region's own words as tw_region_words last said and the user's words
// last given to tw_words_set.
std::string userWords;  // as tw_words_set took them: "simplified\ttraditional" lines
bool regionWords = false;
std::unique_ptr<tesmadil::words::WordConverter> ownConverters[2][2][3][2];

std::optional<tesmadil::words::Region> regionOfSlot() {
    if (names[2][0] == 0) return tesmadil::words::Region::Standard;
    return tesmadil::words::regionOfName(names[2]);
}

Result* badRegion() {
    return finish("Unknown region \"" + std::string(names[2]) + "\"; use \"tw\" or \"hk\"", kBadWords);
}

const tesmadil::words::WordConverter& wordConverter(int target, int annotate, tesmadil::words::Region region) {
    const tesmadil::Direction direction = target != 0 ? tesmadil::Direction::FTJ : tesmadil::Direction::JTF;
    const bool withRegionWords = regionWords && region != tesmadil::words::Region::Standard;
    if (userWords.empty())
        return tesmadil::words::WordConverter::shared(direction, annotate != 0, region, withRegionWords);
    // Each a copy of the dictionary with the user's words: made when first asked for.
    auto& own = ownConverters[target != 0][annotate != 0][static_cast<int>(region)][withRegionWords];
    if (!own) {
        tesmadil::words::WordOptions options;
        options.direction = direction;
        options.annotate = annotate != 0;
        options.region = region;
        options.regionWords = withRegionWords;
        options.userWords = tesmadil::words::parseUserWords(userWords, direction);
        own = std::make_unique<tesmadil::words::WordConverter>(options);
    }
    return *own;
}

// A failure of a conversion by words: bytes that are no character, or one the output cannot hold.
Result* wordFailure(const tesmadil::EncodingError& error, std::string_view text,
                    std::optional<TextEncoding> encoding) {
    const std::string message = error.what();
    const std::uint32_t kind = message.find("cannot be written") != std::string::npos ? kUnencodable : kInvalid;
    return fail(kind, message, text, encoding, error.offset());
}

// Where a character stands, counted as JavaScript counts a string (UTF-16 code units) and as a
// person reads it (line and column from 1, in characters; a byte-order mark at the start is not
// counted, as the converter's report does not count it).
struct Walk {
    std::uint64_t units = 0, line = 1, column = 1;
    std::size_t at = 0;  // the next character
    void to(std::u32string_view text, std::size_t until) {
        for (; at < until; ++at) {
            const char32_t c = text[at];
            units += c >= 0x10000 ? 2 : 1;
            if (c == U'\n') {
                ++line;
                column = 1;
            } else if (!(at == 0 && c == 0xFEFF)) {
                ++column;
            }
        }
    }
};

}  // namespace

extern "C" {

// The input buffer, room for `size` bytes; JavaScript writes the text there before a call.
__attribute__((export_name("tw_input"))) char* tw_input(std::uint32_t size) {
    if (input.size() < size) input.resize(size);
    return input.data();
}

// Name slot 0, 1 or 2 (31 bytes and a NUL), where JavaScript writes an encoding's name.
__attribute__((export_name("tw_name"))) char* tw_name(int slot) { return names[std::clamp(slot, 0, 2)]; }

// The input's `size` bytes converted in their own encoding (name slot 0); `target` 0
// traditional, 1 simplified. `string` 1: the bytes are a string's, which must be named UTF-8.
__attribute__((export_name("tw_convert"))) Result* tw_convert(std::uint32_t size, int target,
                                                              int annotate, int string) {
    const std::string_view text(input.data(), size);
    std::optional<TextEncoding> encoding;
    if (!parseName(names[0], encoding, text)) return badName(names[0]);
    if (string != 0 && encoding != TextEncoding::Utf8)
        return finish("A string is converted as Unicode text; give bytes with their encoding", kNotUtf8);
    try {
        std::string out;
        converter(target, annotate, tesmadil::publicEncoding(encoding)).convert(text, out);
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
    const std::string_view text(input.data(), size);
    std::optional<TextEncoding> from, to;
    if (!parseName(names[0], from, text) || !from) return badName(names[0]);
    if (!parseName(names[1], to) || !to) return badName(names[1]);
    return transcoded(text, *from, *to, mark, lines);
}

// A file's text saved as the window saves it (savedFileEncoding): the input, in the encoding of
// name slot 0, written in that of slot 1. The file the text came from is named in slot 2 ("" for
// none), `opened` 1 when it had a byte-order mark, 2 LF alone between its lines. `typed` 1: the
// text is the page's box's (LF between lines), which goes out with the window's CR LF unless
// the file had LF alone; 0: bytes converted from the file, whose breaks are kept.
__attribute__((export_name("tw_save"))) Result* tw_save(std::uint32_t size, int opened, int typed) {
    const std::string_view text(input.data(), size);
    std::optional<TextEncoding> from, to, file;
    if (!parseName(names[0], from, text) || !from) return badName(names[0]);
    if (!parseName(names[1], to) || !to) return badName(names[1]);
    std::optional<tesmadil::FileEncoding> openedFile;
    if (names[2][0] != 0) {
        if (!parseName(names[2], file) || !file) return badName(names[2]);
        openedFile = tesmadil::FileEncoding{*file, (opened & 1) != 0, (opened & 2) != 0};
    }
    const tesmadil::FileEncoding saved = tesmadil::savedFileEncoding(*to, std::nullopt, openedFile);
    return transcoded(text, *from, *to, saved.byteOrderMark ? 1 : 2, typed != 0 && !saved.lineFeeds);
}

// The name a converted file is offered under: the input is the file's name in UTF-8 (none for a
// typed text); `target` as tw_convert's.
__attribute__((export_name("tw_file_name"))) Result* tw_file_name(std::uint32_t size, int target) {
    return finish(tesmadil::convertedFileName(std::string_view(input.data(), size), target == 0));
}

// The name a person knows an encoding by ("UTF-8", "GBK", "Big5", ...), of name slot 0.
__attribute__((export_name("tw_encoding_label"))) Result* tw_encoding_label() {
    std::optional<TextEncoding> encoding;
    if (!parseName(names[0], encoding) || !encoding) return badName(names[0]);
    return finish(std::string(tesmadil::encodingName(*encoding)));
}

// The input in the encoding of name slot 0 as a person may read it: its first `most`
// characters as UTF-8 (a byte-order mark left out, CR LF as LF, bytes that are no character as
// U+FFFD), and in `offset` how many characters the whole text has.
__attribute__((export_name("tw_display"))) Result* tw_display(std::uint32_t size, double most) {
    const std::string_view text(input.data(), size);
    std::optional<TextEncoding> encoding;
    if (!parseName(names[0], encoding, text) || !encoding) return badName(names[0]);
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
// encoding (the message then follows the name, after a line break), 8 taken as GBK byte for
// byte with bytes that are no GBK character. A text that is not
// Chinese, or no text at all, is refused as the converter refuses it (unclear()).
__attribute__((export_name("tw_open"))) Result* tw_open(std::uint32_t size) {
    const std::string_view text(input.data(), size);
    try {
        const tesmadil::OpenedText opened = tesmadil::readTextFile(text);
        std::string named = nameOf(opened.encoding.encoding);
        if (!opened.notice.empty()) named += "\n" + opened.notice;
        finish(std::move(named));
        result.flags = (opened.encoding.byteOrderMark ? 1 : 0) | (opened.encoding.lineFeeds ? 2 : 0) |
                       (opened.notice.empty() ? 0 : 4) | (opened.strayBytes ? 8 : 0);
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
                          tesmadil::Options().annotate(annotate != 0).encoding(tesmadil::publicEncoding(encoding))),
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

// The built-in table as the window loads it, in UTF-8: `which` 0 the simplified list, 1 the
// traditional one, an item a line; 2 the window's captions of it (DictionaryCaptions), one a line.
__attribute__((export_name("tw_dictionary"))) Result* tw_dictionary(int which) {
    const tesmadil::CharDictionary& dictionary = tesmadil::builtInTable();
    std::string text;
    if (which == 2) {
        const tesmadil::DictionaryCaptions captions =
            tesmadil::dictionaryCaptions(dictionary.simplified().size(), dictionary.traditional().size());
        for (const std::string* caption : {&captions.size, &captions.simplified, &captions.traditional, &captions.status})
            text += *caption + "\n";
        return finish(std::move(text));
    }
    for (const std::string& item : which == 0 ? dictionary.simplified() : dictionary.traditional()) {
        for (std::size_t at = 0; at < item.size();) {
            const tesmadil::DecodedChar c = tesmadil::decodeChar(TextEncoding::Gbk, std::string_view(item).substr(at));
            tesmadil::encodeChar(TextEncoding::Utf8, c.status == tesmadil::DecodedChar::Ok ? c.codePoint : 0xFFFD, text);
            at += c.status == tesmadil::DecodedChar::Ok ? c.length : 1;
        }
        text += '\n';
    }
    return finish(std::move(text));
}

// Whether the conversions by words that follow, with a region, take its own words too
// (软件 -> 軟體 in Taiwan).
__attribute__((export_name("tw_region_words"))) void tw_region_words(int on) { regionWords = on != 0; }

// The user's own words for the conversions by words that follow: the input is UTF-8 lines of
// "simplified<TAB>traditional" (none: no words of the user's). Fails (kBadWords) naming the
// line that is not such a pair of Han words, and the words are then none.
__attribute__((export_name("tw_words_set"))) Result* tw_words_set(std::uint32_t size) {
    for (auto& byTarget : ownConverters)
        for (auto& byAnnotation : byTarget)
            for (auto& byRegion : byAnnotation)
                for (auto& converter : byRegion) converter.reset();
    userWords.assign(input.data(), size);
    try {
        tesmadil::words::parseUserWords(userWords, tesmadil::Direction::JTF);
    } catch (const tesmadil::Error& error) {
        userWords.clear();
        return finish(error.what(), kBadWords);
    }
    return finish(std::string());
}

// A direction's word tables (target 0: to traditional), the data file the build writes, given
// when words are first asked for it: `size` bytes at `data`, from malloc, kept for good.
__attribute__((export_name("tw_words_tables"))) Result* tw_words_tables(int target, const char* data,
                                                                        std::uint32_t size) {
    try {
        tesmadil::words::supplyWordTables(target == 0 ? tesmadil::Direction::JTF : tesmadil::Direction::FTJ,
                                          std::string_view(data, size));
    } catch (const tesmadil::Error& error) {
        return finish(error.what(), kOther);
    }
    return finish(std::string());
}

// Whether a direction's word tables have been given.
__attribute__((export_name("tw_words_loaded"))) int tw_words_loaded(int target) {
    return tesmadil::words::wordTablesSupplied(target == 0 ? tesmadil::Direction::JTF : tesmadil::Direction::FTJ) ? 1 : 0;
}

// The input's `size` bytes converted by words, in their own encoding (name slot 0; "auto" finds
// it), as `tesmadil-convert --phrases` converts them; the region in name slot 2. `string` as
// tw_convert's.
__attribute__((export_name("tw_convert_words"))) Result* tw_convert_words(std::uint32_t size, int target,
                                                                          int annotate, int string) {
    const std::string_view text(input.data(), size);
    std::optional<TextEncoding> encoding;
    if (!parseName(names[0], encoding, text)) return badName(names[0]);
    if (string != 0 && encoding != TextEncoding::Utf8)
        return finish("A string is converted as Unicode text; give bytes with their encoding", kNotUtf8);
    const auto region = regionOfSlot();
    if (!region) return badRegion();
    try {
        if (!encoding) {
            tesmadil::EncodingDetector detector;
            detector.feed(text, true);
            encoding = detector.encoding();
        }
        tesmadil::StreamDriver driver(wordConverter(target, annotate, *region), *encoding);
        std::string out;
        tesmadil::TextSource source(text);
        tesmadil::StringSink sink(out);
        driver.run(source, sink, false);
        return finish(std::move(out));
    } catch (const tesmadil::UnclearEncodingError& error) {
        return unclear(error);
    } catch (const tesmadil::EncodingError& error) {
        return wordFailure(error, text, encoding);
    } catch (const std::exception& error) {
        return finish(error.what(), kOther);
    }
}

// The characters of several forms that no word decided, in the input read in the encoding of
// name slot 0 and converted by words (tw_convert_words' choices): one a line, as
// "offset<TAB>line<TAB>column<TAB>result offset<TAB>result line<TAB>result column<TAB>character
// <TAB>chosen form<TAB>other forms, space between". Offsets count UTF-16 code units, as
// JavaScript indexes a string; lines and columns characters, from 1. Only the first `most`
// characters are looked at, and the run of Han characters they end in.
__attribute__((export_name("tw_uncertain"))) Result* tw_uncertain(std::uint32_t size, int target, int annotate,
                                                                  double most) {
    const std::string_view text(input.data(), size);
    std::optional<TextEncoding> encoding;
    if (!parseName(names[0], encoding, text) || !encoding) return badName(names[0]);
    const auto region = regionOfSlot();
    if (!region) return badRegion();
    std::u32string source;
    for (std::size_t at = 0; at < text.size();) {
        const tesmadil::DecodedChar c = tesmadil::decodeChar(*encoding, text.substr(at));
        if (c.status != tesmadil::DecodedChar::Ok) return fail(kInvalid, tesmadil::EncodingError(tesmadil::encodingName(*encoding), at).what(), text, encoding, at);
        if (static_cast<double>(source.size()) >= most && !tesmadil::words::isHan(c.codePoint)) break;
        source += static_cast<char32_t>(c.codePoint);
        at += c.length;
    }
    const tesmadil::words::WordConverter& converter = wordConverter(target, annotate, *region);
    std::u32string out, written;
    std::string lines;
    Walk from, to;
    const auto utf8 = [&](std::u32string_view chars) {
        for (char32_t c : chars) tesmadil::encodeChar(TextEncoding::Utf8, c, lines);
    };
    converter.convert(source, out, [&](const tesmadil::words::UncertainChar& u) {
        // Its form is the last thing written: what the character alone is written as.
        written.clear();
        converter.convertChar(source[u.offset], written);
        from.to(source, u.offset);
        to.to(out, out.size() - written.size());
        lines += std::to_string(from.units) + '\t' + std::to_string(from.line) + '\t' + std::to_string(from.column) + '\t' +
                 std::to_string(to.units) + '\t' + std::to_string(to.line) + '\t' + std::to_string(to.column) + '\t';
        utf8(std::u32string_view(&source[u.offset], 1));
        lines += '\t';
        utf8((*u.forms)[0]);
        lines += '\t';
        for (std::size_t i = 1; i < u.forms->size(); ++i) {
            if (i > 1) lines += ' ';
            utf8((*u.forms)[i]);
        }
        lines += '\n';
    });
    return finish(std::move(lines));
}

// A text converted by words in pieces, in bounded memory, in one reading: from the encoding of
// name slot 0 to that of slot 1, the region in slot 2. Null for a name the module does not take.
__attribute__((export_name("tw_words_new"))) tesmadil::StreamDriver* tw_words_new(int target, int annotate) {
    std::optional<TextEncoding> from, to;
    if (!parseName(names[0], from) || !from || !parseName(names[1], to) || !to) return nullptr;
    const auto region = regionOfSlot();
    if (!region) return nullptr;
    try {
        return new tesmadil::StreamDriver(wordConverter(target, annotate, *region), *from, *to);
    } catch (const std::exception&) {
        return nullptr;
    }
}

__attribute__((export_name("tw_words_convert"))) Result* tw_words_convert(tesmadil::StreamDriver* stream,
                                                                          std::uint32_t size, int last) {
    const std::string_view piece(input.data(), size);
    try {
        std::string out;
        stream->convert(piece, last != 0, out);
        return finish(std::move(out));
    } catch (const tesmadil::EncodingError& error) {
        // Placed in the whole text by tw_place, as a piece of the table's stream is.
        const std::string message = error.what();
        return finish(std::string(message), message.find("cannot be written") != std::string::npos ? kUnencodable : kInvalid,
                      static_cast<double>(error.offset()));
    } catch (const std::exception& error) {
        return finish(error.what(), kOther);
    }
}

__attribute__((export_name("tw_words_free"))) void tw_words_free(tesmadil::StreamDriver* stream) { delete stream; }

__attribute__((export_name("tw_version"))) Result* tw_version() {
    return finish(std::string(tesmadil::version()));
}

// The window's version panel ("当前版本：V1.03 20061225"), in UTF-8, from the window's layout
// table, which takes the version from the build.
__attribute__((export_name("tw_version_panel"))) Result* tw_version_panel() {
    return finish(std::string(tesmadil::formLayout::window().versionPanel));
}

}  // extern "C"
