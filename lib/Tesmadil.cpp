// The public library: the built-in table and the conversion engine behind a small interface.
#include "tesmadil/tesmadil.h"

#include <optional>
#include <stdexcept>

#include "core/engine/CharDictionary.h"
#include "core/encoding/EncodingDetector.h"
#include "core/engine/ExpansionCache.h"
#include "core/encoding/GbkCodec.h"
#include "core/engine/HeldTextConversion.h"
#include "core/encoding/TextCodec.h"
#include "core/engine/TwoPassConversion.h"
#include "data/EmbeddedResources.h"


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
[[noreturn]] void rethrow(const UnclearEncodingError& error) {
    // A text plainly not Chinese is named for what it is; naming an encoding would convert it.
    const bool foreign = dynamic_cast<const ForeignTextError*>(&error) != nullptr;
    throw ConversionError(std::string(error.what()) + (foreign ? "" : ". Name its encoding."), 0);
}

// Texts longer than this that must be decoded go through the engine's own walks, which make
// tables for the text but outrun the short walk by far once that cost is spread.
constexpr std::size_t kHeldDecodedMost = 256 * 1024;

// With Options::mark false, the byte-order mark the engine writes ahead of a UTF-16 result is
// taken off again where the text did not start with one.
bool writesMark(TextEncoding encoding) {
    return encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
}
void dropAddedMark(TextEncoding encoding, std::string_view textStart, std::string& out,
                   std::size_t before) {
    const std::string_view mark = byteOrderMark(encoding);
    if (!writesMark(encoding) || textStart.substr(0, mark.size()) == mark) return;
    if (std::string_view(out).substr(before, mark.size()) == mark) out.erase(before, mark.size());
}

// A text's encoding found as the converter finds a file's: fed to the detector in the pieces
// the converter reads (128 KB), so that its scores come from the first piece and the rest is
// only checked, fast, in the winner. Fed whole in one piece, every byte of a long text would be
// scored in six encodings, for the same answer on all but the rare text scored differently.
constexpr std::size_t kDetectionPiece = 1 << 17;

TextEncoding detectInPieces(std::string_view text) {
    EncodingDetector detector;
    for (std::size_t at = 0;;) {
        const std::string_view piece = text.substr(at, kDetectionPiece);
        at += piece.size();
        const bool last = at == text.size();
        detector.feed(piece, last);
        if (last || !detector.wantsMore()) break;
    }
    return detector.encoding();
}

[[noreturn]] void movedFrom() {
    throw std::logic_error("tesmadil::StreamConverter: used after it was moved from");
}

}  // namespace

ConversionError::ConversionError(const std::string& message, std::uint64_t offset)
    : std::runtime_error(message), offset_(offset) {}

// One cache for each direction and annotation, made at its first use.
struct Converter::Tables {
    ExpansionCache cache;

    [[gnu::visibility("hidden")]] static const Tables& of(Target target, bool annotate);
};

// Defined out of the class and hidden: a static of an inline function would be a unique global
// object, exported with the class's names; this one stays the library's own.
const Converter::Tables& Converter::Tables::of(Target target, bool annotate) {
    static const Tables tables[2][2] = {
        {{{builtInTable(), Direction::JTF, false}}, {{builtInTable(), Direction::JTF, true}}},
        {{{builtInTable(), Direction::FTJ, false}}, {{builtInTable(), Direction::FTJ, true}}}};
    return tables[target == Target::Simplified][annotate];
}

Converter::Converter(Target target, const Options& options)
    : tables_(&Tables::of(target, options.annotate)), target_(target), options_(options) {}

std::string Converter::convert(std::string_view text) const {
    std::string out;
    convert(text, out);
    return out;
}

void Converter::convert(std::string_view text, std::string& out) const {
    std::optional<TextEncoding> encoding = engineEncoding(options_.encoding);
    const std::size_t before = out.size();
    try {
        if (!encoding) encoding = detectInPieces(text);
        const bool held = text.size() <= kHeldDecodedMost || encoding == TextEncoding::Gbk;
        if (!held || !convertHeldText(tables_->cache, text, encoding, out)) {
            TwoPassConversion conversion(tables_->cache, *encoding, encoding);
            conversion.scan(text, true);
            conversion.convert(text, true, out);
        }
        if (!options_.mark) dropAddedMark(*encoding, text, out, before);
    } catch (const EncodingError& error) {
        out.resize(before);
        rethrow(error);
    } catch (const UnclearEncodingError& error) {
        rethrow(error);
    }
}

struct StreamConverter::State {
    Direction direction;
    bool annotate;
    bool mark;
    std::optional<TwoPassConversion> conversion;  // once the encoding is known
    std::optional<TextEncoding> encoding;
    // Where it is to be found from the text: the detector, and the pieces it has seen meanwhile.
    std::optional<EncodingDetector> detector;
    std::string held;
    std::string start;         // the text's first bytes, for its byte-order mark
    bool scanned = false;      // the first reading is done
    bool converted = false;    // the second reading is done too
    bool markChecked = false;  // the result's start was looked at for a mark to take off

    void start_(TextEncoding found) {
        encoding = found;
        conversion.emplace(builtInTable(), direction, annotate, found, found);
    }
};

StreamConverter::StreamConverter(Target target, const Options& options)
    : state_(std::make_unique<State>()) {
    state_->direction = directionOf(target);
    state_->annotate = options.annotate;
    state_->mark = options.mark;
    if (const auto encoding = engineEncoding(options.encoding)) {
        state_->start_(*encoding);
    } else {
        state_->detector.emplace();
    }
}

StreamConverter::~StreamConverter() = default;
StreamConverter::StreamConverter(StreamConverter&&) noexcept = default;
StreamConverter& StreamConverter::operator=(StreamConverter&&) noexcept = default;


void StreamConverter::scan(std::string_view piece, bool last) {
    if (!state_) movedFrom();
    State& s = *state_;
    if (s.scanned) throw std::logic_error("tesmadil::StreamConverter: scan() after its last piece");
    if (s.start.size() < 4) s.start.append(piece.substr(0, 4 - s.start.size()));
    try {
        if (s.detector) {
            // The detector goes on to the end, checking the encoding it found.
            s.detector->feed(piece, last);
            if (last) s.detector->encoding();
        }
        if (!s.conversion) {
            s.held.append(piece);
            if (!s.detector->decided() && !last) return;
            s.start_(s.detector->encoding());
            s.conversion->scan(s.held, last);
            std::string().swap(s.held);
        } else {
            s.conversion->scan(piece, last);
        }
    } catch (const EncodingError& error) {
        rethrow(error);
    } catch (const UnclearEncodingError& error) {
        rethrow(error);
    }
    s.scanned = last;
}

void StreamConverter::convert(std::string_view piece, bool last, std::string& out) {
    if (!state_) movedFrom();
    State& s = *state_;
    // Which entries apply is known only once the whole text has been scanned.
    if (!s.scanned)
        throw std::logic_error("tesmadil::StreamConverter: convert() before scan() took the last piece");
    if (s.converted)
        throw std::logic_error("tesmadil::StreamConverter: convert() after its last piece");
    const std::size_t before = out.size();
    try {
        s.conversion->convert(piece, last, out);
    } catch (const EncodingError& error) {
        rethrow(error);
    }
    // The engine writes a mark with the first bytes of the result.
    if (!s.mark && !s.markChecked && (out.size() > before || last)) {
        dropAddedMark(*s.encoding, s.start, out, before);
        s.markChecked = true;
    }
    s.converted = last;
}

std::string toTraditional(std::string_view text, const Options& options) {
    return Converter(Target::Traditional, options).convert(text);
}
std::string toSimplified(std::string_view text, const Options& options) {
    return Converter(Target::Simplified, options).convert(text);
}

std::string gbkToTraditional(std::string_view gbk, const GbkOptions& options) {
    return Converter(Target::Traditional, {options.annotate, Encoding::Gbk}).convert(gbk);
}
std::string gbkToSimplified(std::string_view gbk, const GbkOptions& options) {
    return Converter(Target::Simplified, {options.annotate, Encoding::Gbk}).convert(gbk);
}
std::string gbkToTraditional(std::string_view gbk, bool annotate) {
    return gbkToTraditional(gbk, GbkOptions{annotate});
}
std::string gbkToSimplified(std::string_view gbk, bool annotate) {
    return gbkToSimplified(gbk, GbkOptions{annotate});
}

const char* version() noexcept {
    return TESMADIL_VERSION_STRING;
}

}  // namespace tesmadil
