// The engine as a WebAssembly module for JavaScript (web/engine.js): plain C calls over one
// input buffer and one result, so a short call costs a copy in, the conversion and a copy out.
//
// Encodings are numbered as tesmadil::Encoding: 0 UTF-8, 1 GBK, 2 GB18030, 3 UTF-16LE,
// 4 UTF-16BE, 5 Big5, 6 found from the text. Every call that can fail returns 0 on success
// and 1 on a ConversionError, whose message and offset the result then holds.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "core/encoding/EncodingDetector.h"
#include "core/encoding/TextCodec.h"
#include "data/EmbeddedResources.h"
#include "tesmadil/tesmadil.h"

namespace {

using tesmadil::Encoding;
using tesmadil::TextEncoding;

// What JavaScript reads after a call: where the result lies, how long it is, and for a
// failure the offset of the byte at fault (a double, as JavaScript numbers are).
struct Result {
    const char* data;
    std::uint32_t size;
    std::uint32_t failed;
    double offset;
};

Result result;
std::string resultText;
std::string input;

Result* finish(std::string&& text, bool failed = false, double offset = 0) {
    resultText = std::move(text);
    result = {resultText.data(), static_cast<std::uint32_t>(resultText.size()), failed, offset};
    return &result;
}

Result* fail(const std::string& message, double offset) {
    return finish(std::string(message), true, offset);
}

Encoding encodingOf(int number) {
    return number >= 0 && number <= 6 ? static_cast<Encoding>(number) : Encoding::Utf8;
}

TextEncoding engineEncoding(int number) {
    switch (encodingOf(number)) {
    case Encoding::Gbk:
        return TextEncoding::Gbk;
    case Encoding::Gb18030:
        return TextEncoding::Gb18030;
    case Encoding::Utf16Le:
        return TextEncoding::Utf16Le;
    case Encoding::Utf16Be:
        return TextEncoding::Utf16Be;
    case Encoding::Big5:
        return TextEncoding::Big5;
    default:
        return TextEncoding::Utf8;
    }
}

int numberOf(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Gbk:
        return 1;
    case TextEncoding::Gb18030:
        return 2;
    case TextEncoding::Utf16Le:
        return 3;
    case TextEncoding::Utf16Be:
        return 4;
    case TextEncoding::Big5:
        return 5;
    case TextEncoding::Utf8:
        break;
    }
    return 0;
}

const tesmadil::Converter& converter(int target, int annotate, int encoding) {
    // Made on first use and kept: each holds its tables, shared by every call after.
    static std::unique_ptr<tesmadil::Converter> made[2][2][7];
    auto& slot = made[target != 0][annotate != 0][static_cast<int>(encodingOf(encoding))];
    if (!slot) {
        slot = std::make_unique<tesmadil::Converter>(
            target != 0 ? tesmadil::Target::Simplified : tesmadil::Target::Traditional,
            tesmadil::Options{annotate != 0, encodingOf(encoding)});
    }
    return *slot;
}

}  // namespace

extern "C" {

// The input buffer, room for `size` bytes; JavaScript writes the text there before a call.
__attribute__((export_name("tw_input"))) char* tw_input(std::uint32_t size) {
    if (input.size() < size) input.resize(size);
    return input.data();
}

// The input's `size` bytes converted in their own encoding; `target` 0 traditional, 1
// simplified.
__attribute__((export_name("tw_convert"))) Result* tw_convert(std::uint32_t size, int target,
                                                              int annotate, int encoding) {
    try {
        std::string out;
        converter(target, annotate, encoding).convert(std::string_view(input.data(), size), out);
        return finish(std::move(out));
    } catch (const tesmadil::ConversionError& error) {
        return fail(error.what(), static_cast<double>(error.offset()));
    }
}

// The input read in encoding `from` and written in `to`, character for character; a mark at
// the start is kept as a character.
__attribute__((export_name("tw_transcode"))) Result* tw_transcode(std::uint32_t size, int from,
                                                                  int to) {
    const TextEncoding in = engineEncoding(from), out = engineEncoding(to);
    std::string_view text(input.data(), size);
    std::string written;
    written.reserve(size + size / 2);
    for (std::size_t at = 0; at < text.size();) {
        const tesmadil::DecodedChar c = tesmadil::decodeChar(in, text.substr(at));
        if (c.status != tesmadil::DecodedChar::Ok) {
            return fail(tesmadil::EncodingError(tesmadil::encodingName(in), at).what(),
                        static_cast<double>(at));
        }
        if (!tesmadil::encodeChar(out, c.codePoint, written)) {
            char code[16];
            std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c.codePoint));
            return fail("The character " + std::string(code) + " at byte offset " +
                            std::to_string(at) + " cannot be written in " +
                            std::string(tesmadil::encodingName(out)),
                        static_cast<double>(at));
        }
        at += c.length;
    }
    return finish(std::move(written));
}

// The input's encoding found from the text, as the converter finds it: its number as the
// result's offset, and 1 in `size` when the text starts with a byte-order mark; a failure
// when it cannot be told (the message names the likely ones).
__attribute__((export_name("tw_detect"))) Result* tw_detect(std::uint32_t size) {
    try {
        tesmadil::EncodingDetector detector;
        detector.feed(std::string_view(input.data(), size), true);
        const TextEncoding encoding = detector.encoding();
        finish(std::string());
        result.size = detector.marked() ? 1 : 0;
        result.offset = numberOf(encoding);
        return &result;
    } catch (const tesmadil::UnclearEncodingError& error) {
        return fail(error.what(), -1);
    } catch (const tesmadil::EncodingError& error) {
        return fail(error.what(), static_cast<double>(error.offset()));
    }
}

// A text converted in pieces, for texts too large for one call: every piece through
// tw_stream_scan, then the same bytes again through tw_stream_convert.
__attribute__((export_name("tw_stream_new"))) tesmadil::StreamConverter* tw_stream_new(
    int target, int annotate, int encoding) {
    return new tesmadil::StreamConverter(
        target != 0 ? tesmadil::Target::Simplified : tesmadil::Target::Traditional,
        tesmadil::Options{annotate != 0, encodingOf(encoding)});
}

__attribute__((export_name("tw_stream_scan"))) Result* tw_stream_scan(
    tesmadil::StreamConverter* stream, std::uint32_t size, int last) {
    try {
        stream->scan(std::string_view(input.data(), size), last != 0);
        return finish(std::string());
    } catch (const tesmadil::ConversionError& error) {
        return fail(error.what(), static_cast<double>(error.offset()));
    } catch (const std::exception& error) {
        return fail(error.what(), -1);
    }
}

__attribute__((export_name("tw_stream_convert"))) Result* tw_stream_convert(
    tesmadil::StreamConverter* stream, std::uint32_t size, int last) {
    try {
        std::string out;
        stream->convert(std::string_view(input.data(), size), last != 0, out);
        return finish(std::move(out));
    } catch (const tesmadil::ConversionError& error) {
        return fail(error.what(), static_cast<double>(error.offset()));
    } catch (const std::exception& error) {
        return fail(error.what(), -1);
    }
}

__attribute__((export_name("tw_stream_free"))) void tw_stream_free(
    tesmadil::StreamConverter* stream) {
    delete stream;
}

// The built-in table's list `which` (0 simplified, 1 traditional) as the GBK bytes the
// window installs: one character a line, CR LF.
__attribute__((export_name("tw_list"))) Result* tw_list(int which) {
    return finish(std::string(tesmadil::embeddedResources().load(which == 0 ? "Jdic" : "Fdic", "txt")));
}

__attribute__((export_name("tw_version"))) Result* tw_version() {
    return finish(std::string(tesmadil::version()));
}

}  // extern "C"
