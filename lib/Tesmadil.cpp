// The public library: the built-in table and the conversion engine behind a small interface.
#include "tesmadil/tesmadil.h"

#include "core/CharDictionary.h"
#include "core/TextConversion.h"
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

TextEncoding engineEncoding(Encoding encoding) {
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
    case Encoding::Utf8:
        break;
    }
    return TextEncoding::Utf8;
}

Direction directionOf(Target target) {
    return target == Target::Traditional ? Direction::JTF : Direction::FTJ;
}

std::string convertText(std::string_view text, Target target, const Options& options) {
    if (options.encoding == Encoding::Gbk)
        return convertWholeText(builtInTable(), text, directionOf(target), options.annotate);
    StreamConverter converter(target, options);
    std::string out;
    converter.scan(text, true);
    converter.convert(text, true, out);
    return out;
}

}  // namespace

ConversionError::ConversionError(const std::string& message, std::uint64_t offset)
    : std::runtime_error(message), offset_(offset) {}

struct StreamConverter::State {
    TwoPassConversion conversion;
};

StreamConverter::StreamConverter(Target target, const Options& options)
    : state_(new State{TwoPassConversion(builtInTable(), directionOf(target), options.annotate,
                                         engineEncoding(options.encoding),
                                         engineEncoding(options.encoding))}) {}

StreamConverter::~StreamConverter() = default;

void StreamConverter::scan(std::string_view piece, bool last) {
    try {
        state_->conversion.scan(piece, last);
    } catch (const EncodingError& error) {
        throw ConversionError(error.what(), error.offset());
    }
}

void StreamConverter::convert(std::string_view piece, bool last, std::string& out) {
    try {
        state_->conversion.convert(piece, last, out);
    } catch (const EncodingError& error) {
        throw ConversionError(error.what(), error.offset());
    }
}

std::string toTraditional(std::string_view text, const Options& options) {
    return convertText(text, Target::Traditional, options);
}
std::string toSimplified(std::string_view text, const Options& options) {
    return convertText(text, Target::Simplified, options);
}

std::string gbkToTraditional(std::string_view gbk, bool annotate) {
    return convertWholeText(builtInTable(), gbk, Direction::JTF, annotate);
}
std::string gbkToSimplified(std::string_view gbk, bool annotate) {
    return convertWholeText(builtInTable(), gbk, Direction::FTJ, annotate);
}

const char* version() noexcept {
    return TESMADIL_VERSION;
}

}  // namespace tesmadil
