// The public library: the built-in table and the conversion engine behind a small interface.
#include "tesmadil/tesmadil.h"

#include <optional>
#include <stdexcept>

#include "core/CharDictionary.h"
#include "core/ExpansionCache.h"
#include "core/GbkCodec.h"
#include "core/HeldTextConversion.h"
#include "core/TextCodec.h"
#include "core/TwoPassConversion.h"
#include "data/EmbeddedResources.h"

#ifndef TESMADIL_VERSION
#error "the build gives the version"
#endif

namespace tesmadil {
namespace {

const CharDictionary& builtInTable() {
    static const CharDictionary table = CharDictionary::fromListBytes(
        embeddedResources().load("Jdic", "txt"), embeddedResources().load("Fdic", "txt"));
    return table;
}

std::optional<TextEncoding> engineEncoding(Encoding encoding) {
    switch (encoding) {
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
    case Encoding::Auto:
        return std::nullopt;
    case Encoding::Utf8:
        break;
    }
    return TextEncoding::Utf8;
}

Direction directionOf(Target target) {
    return target == Target::Traditional ? Direction::JTF : Direction::FTJ;
}

// The engine's messages name a character in GB18030, as the window shows them; the library's
// are UTF-8.
[[noreturn]] void rethrow(const EncodingError& error) {
    throw ConversionError(gbk::gb18030ToUtf8(error.what()), error.offset());
}

// Texts longer than this that must be decoded go through the engine's own walks, which make
// tables for the text but outrun the short walk by far once that cost is spread.
constexpr std::size_t kHeldDecodedMost = 256 * 1024;

}  // namespace

ConversionError::ConversionError(const std::string& message, std::uint64_t offset)
    : std::runtime_error(message), offset_(offset) {}

// One cache for each direction and annotation, made at its first use.
struct Converter::Tables {
    ExpansionCache cache;

    static const Tables& of(Target target, bool annotate) {
        static const Tables tables[2][2] = {
            {{{builtInTable(), Direction::JTF, false}}, {{builtInTable(), Direction::JTF, true}}},
            {{{builtInTable(), Direction::FTJ, false}}, {{builtInTable(), Direction::FTJ, true}}}};
        return tables[target == Target::Simplified][annotate];
    }
};

Converter::Converter(Target target, const Options& options)
    : tables_(&Tables::of(target, options.annotate)), target_(target), options_(options) {}

std::string Converter::convert(std::string_view text) const {
    std::string out;
    convert(text, out);
    return out;
}

void Converter::convert(std::string_view text, std::string& out) const {
    const std::optional<TextEncoding> encoding = engineEncoding(options_.encoding);
    const std::size_t before = out.size();
    try {
        const bool held = text.size() <= kHeldDecodedMost || encoding == TextEncoding::Gbk;
        if (held && convertHeldText(tables_->cache, text, encoding, out)) return;
        TwoPassConversion conversion(builtInTable(), directionOf(target_), options_.annotate,
                                     encoding, encoding);
        conversion.scan(text, true);
        conversion.convert(text, true, out);
    } catch (const EncodingError& error) {
        out.resize(before);
        rethrow(error);
    }
}

struct StreamConverter::State {
    TwoPassConversion conversion;
    bool scanned = false;  // the first reading is done
};

StreamConverter::StreamConverter(Target target, const Options& options)
    : state_(new State{TwoPassConversion(builtInTable(), directionOf(target), options.annotate,
                                         engineEncoding(options.encoding),
                                         engineEncoding(options.encoding))}) {}

StreamConverter::~StreamConverter() = default;

void StreamConverter::scan(std::string_view piece, bool last) {
    if (state_->scanned) throw std::logic_error("tesmadil::StreamConverter: scan() after its last piece");
    try {
        state_->conversion.scan(piece, last);
    } catch (const EncodingError& error) {
        rethrow(error);
    }
    state_->scanned = last;
}

void StreamConverter::convert(std::string_view piece, bool last, std::string& out) {
    // Which entries apply is known only once the whole text has been scanned.
    if (!state_->scanned)
        throw std::logic_error("tesmadil::StreamConverter: convert() before scan() took the last piece");
    try {
        state_->conversion.convert(piece, last, out);
    } catch (const EncodingError& error) {
        rethrow(error);
    }
}

std::string toTraditional(std::string_view text, const Options& options) {
    return Converter(Target::Traditional, options).convert(text);
}
std::string toSimplified(std::string_view text, const Options& options) {
    return Converter(Target::Simplified, options).convert(text);
}

std::string gbkToTraditional(std::string_view gbk, bool annotate) {
    return Converter(Target::Traditional, {annotate, Encoding::Gbk}).convert(gbk);
}
std::string gbkToSimplified(std::string_view gbk, bool annotate) {
    return Converter(Target::Simplified, {annotate, Encoding::Gbk}).convert(gbk);
}

const char* version() noexcept {
    return TESMADIL_VERSION;
}

}  // namespace tesmadil
