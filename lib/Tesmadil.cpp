// The public library: the built-in table and the conversion engine behind a small interface.
#include "tesmadil/tesmadil.h"

#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <optional>
#include <stdexcept>

#include "core/Errors.h"
#include "core/engine/CharDictionary.h"
#include "core/encoding/ConvertedTextMark.h"
#include "core/encoding/DefaultEncoding.h"
#include "core/encoding/EncodingDetector.h"
#include "core/engine/ExpansionCache.h"
#include "core/encoding/GbkCodec.h"
#include "core/engine/HeldTextConversion.h"
#include "core/encoding/TextCodec.h"
#include "core/stream/StreamDriver.h"
#include "core/stream/StringSink.h"
#include "core/stream/TextSource.h"
#include "core/words/UncertainText.h"
#include "core/words/UserWords.h"
#include "core/words/WordConverter.h"
#include "data/BuiltInTable.h"
#include "lib/PublicEncoding.h"


namespace tesmadil {
namespace {

// Bytes nobody names are read as core says the library's are.
Encoding defaultPublicEncoding() { return publicEncoding(defaultEncoding(BytesCaller::Library)); }

words::Region wordRegion(Region region) {
    switch (region) {
    case Region::Taiwan:
        return words::Region::Taiwan;
    case Region::HongKong:
        return words::Region::HongKong;
    case Region::Standard:
        break;
    }
    return words::Region::Standard;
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

// With Options::mark false, the byte-order mark the engine writes ahead of a result whose text
// did not start with one (UTF-16's) is taken off again.
void dropAddedMark(TextEncoding encoding, std::string_view textStart, std::string& out,
                   std::size_t before) {
    const std::string_view mark = byteOrderMark(encoding);
    if (!marksConvertedText(encoding, false) || textStart.substr(0, mark.size()) == mark) return;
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

struct [[gnu::visibility("hidden")]] Options::Impl {
    bool annotate = false;
    Encoding encoding = defaultPublicEncoding();
    bool mark = true;
    bool phrases = false;
    Region region = Region::Standard;
    bool regionWords = false;
    std::vector<Word> words;
};


Options::Options() = default;
Options::~Options() = default;
Options::Options(const Options& other)
    : impl_(other.impl_ ? std::make_unique<Impl>(*other.impl_) : nullptr) {}
// A moved-from Options is left with the defaults, so that it can still be read and set.
Options::Options(Options&& other) noexcept : impl_(std::move(other.impl_)) {}
Options& Options::operator=(const Options& other) {
    if (this != &other) impl_ = other.impl_ ? std::make_unique<Impl>(*other.impl_) : nullptr;
    return *this;
}
Options& Options::operator=(Options&& other) noexcept {
    if (this != &other) impl_ = std::move(other.impl_);
    return *this;
}

// Options with every default hold no Impl (none is made until a setting is set), so that the
// functions' default options cost nothing.
const Options::Impl& Options::get() const noexcept {
    static const Impl defaults;
    return impl_ ? *impl_ : defaults;
}
Options::Impl& Options::set() {
    if (!impl_) impl_ = std::make_unique<Impl>();
    return *impl_;
}

Options& Options::annotate(bool on) {
    set().annotate = on;
    return *this;
}
bool Options::annotate() const noexcept { return get().annotate; }
Options& Options::encoding(Encoding encoding) {
    set().encoding = encoding;
    return *this;
}
Encoding Options::encoding() const noexcept { return get().encoding; }
Options& Options::mark(bool on) {
    set().mark = on;
    return *this;
}
bool Options::mark() const noexcept { return get().mark; }
Options& Options::phrases(bool on) {
    set().phrases = on;
    return *this;
}
bool Options::phrases() const noexcept { return get().phrases; }
Options& Options::region(Region region) {
    set().region = region;
    return *this;
}
Region Options::region() const noexcept { return get().region; }
Options& Options::regionWords(bool on) {
    set().regionWords = on;
    return *this;
}
bool Options::regionWords() const noexcept { return get().regionWords; }
Options& Options::words(std::vector<Word> words) {
    set().words = std::move(words);
    return *this;
}
const std::vector<Word>& Options::words() const noexcept { return get().words; }

namespace {

// One cache for each direction and annotation, made at its first use.
const ExpansionCache& tableCache(Target target, bool annotate) {
    static const ExpansionCache caches[2][2] = {
        {{builtInTable(), Direction::JTF, false}, {builtInTable(), Direction::JTF, true}},
        {{builtInTable(), Direction::FTJ, false}, {builtInTable(), Direction::FTJ, true}}};
    return caches[target == Target::Simplified][annotate];
}

// The converter by words for the options: shared for the dictionary alone, else made with the
// user's words (and owned by the Converter).
std::shared_ptr<const words::WordConverter> wordConverter(Target target, const Options& options) {
    const Direction direction = directionOf(target);
    const words::Region region = wordRegion(options.region());
    if (options.words().empty()) {
        // Not owned: the shared one lives as long as the library.
        return {std::shared_ptr<void>(),
                &words::WordConverter::shared(direction, options.annotate(), region, options.regionWords())};
    }
    // Converters with the same words share theirs while any of them lives (Python makes one
    // for str and one for each byte order): each holds a copy of the dictionary.
    using Key = std::tuple<Direction, bool, words::Region, bool, std::vector<Word>>;
    static std::mutex sharing;
    static std::map<Key, std::weak_ptr<const words::WordConverter>> live;
    Key key{direction, options.annotate(), region, options.regionWords(), options.words()};
    {
        const std::lock_guard<std::mutex> lock(sharing);
        const auto found = live.find(key);
        if (found != live.end()) {
            if (auto shared = found->second.lock()) return shared;
        }
    }
    words::WordOptions wordOptions;
    wordOptions.direction = direction;
    wordOptions.annotate = options.annotate();
    wordOptions.region = region;
    wordOptions.regionWords = options.regionWords();
    try {
        wordOptions.userWords = words::userWordsOf(options.words(), direction);
    } catch (const Error& error) {
        throw std::invalid_argument(error.what());
    }
    auto made = std::make_shared<const words::WordConverter>(wordOptions);
    const std::lock_guard<std::mutex> lock(sharing);
    // The entries of converters gone are dropped as new ones come, so the map stays small.
    std::erase_if(live, [](const auto& entry) { return entry.second.expired(); });
    live[std::move(key)] = made;
    return made;
}

// A character no word decided, as the library reports it.
Uncertain uncertainOf(const words::WordStream::Place& place) {
    Uncertain u;
    u.offset = place.offset;
    u.character = words::utf8Of(std::u32string_view(&place.character, 1));
    const auto& forms = *place.forms;
    u.chosen = words::utf8Of(forms.front());
    for (std::size_t i = 1; i < forms.size(); ++i) u.others.push_back(words::utf8Of(forms[i]));
    return u;
}

}  // namespace

namespace {

// As the converter's --region, --region-words and --words, which go with --phrases (and the
// region's words with a region): else they would be dropped unseen.
void checkWordsOptions(const Options& options) {
    if (options.regionWords() && (!options.phrases() || options.region() == Region::Standard))
        throw std::invalid_argument("tesmadil: the region's words go with Options::phrases(true) and a region");
    if (options.phrases()) return;
    if (options.region() != Region::Standard)
        throw std::invalid_argument("tesmadil: a region goes with Options::phrases(true)");
    if (!options.words().empty())
        throw std::invalid_argument("tesmadil: the user's words go with Options::phrases(true)");
}

// What one conversion of whole texts needs, made from the options once: a Converter holds one,
// and the one-call functions make one on the stack (no allocation by the table's rule).
struct Conversion {
    Target target;
    bool annotate, mark;
    std::optional<TextEncoding> encoding;  // none: found from each text
    const ExpansionCache* cache = nullptr;  // by the table's rule
    std::shared_ptr<const words::WordConverter> words;  // by words

    Conversion(Target target, const Options& options)
        : target(target), annotate(options.annotate()), mark(options.mark()),
          encoding(engineEncoding(options.encoding())) {
        checkWordsOptions(options);
        if (options.phrases()) {
            words = wordConverter(target, options);
        } else {
            cache = &tableCache(target, annotate);
        }
    }
    // GBK by the table's rule, as the window converts.
    Conversion(Target target, bool annotate)
        : target(target), annotate(annotate), mark(true), encoding(TextEncoding::Gbk),
          cache(&tableCache(target, annotate)) {}

    void convert(std::string_view text, std::string& out, std::vector<Uncertain>* uncertain) const;
    std::string convert(std::string_view text) const {
        std::string out;
        convert(text, out, nullptr);
        return out;
    }
};

}  // namespace

struct [[gnu::visibility("hidden")]] Converter::Impl {
    Options options;
    Conversion conversion;
};

Converter::Converter(Target target, const Options& options)
    : impl_(std::make_shared<const Impl>(Impl{options, Conversion(target, options)})) {}

Converter::~Converter() = default;
Converter::Converter(const Converter& other) = default;
Converter::Converter(Converter&& other) noexcept = default;
Converter& Converter::operator=(const Converter& other) = default;
Converter& Converter::operator=(Converter&& other) noexcept = default;

Target Converter::target() const noexcept { return impl_->conversion.target; }
const Options& Converter::options() const noexcept { return impl_->options; }

std::string Converter::convert(std::string_view text) const {
    return impl_->conversion.convert(text);
}

void Converter::convert(std::string_view text, std::string& out) const {
    impl_->conversion.convert(text, out, nullptr);
}

void Converter::convert(std::string_view text, std::string& out, std::vector<Uncertain>& uncertain) const {
    if (!impl_->conversion.words)
        throw std::logic_error("tesmadil::Converter: the uncertain characters are those of a conversion by words");
    impl_->conversion.convert(text, out, &uncertain);
}

void Conversion::convert(std::string_view text, std::string& out, std::vector<Uncertain>* uncertain) const {
    std::optional<TextEncoding> found = encoding;
    const std::size_t before = out.size();
    const std::size_t reported = uncertain ? uncertain->size() : 0;
    try {
        if (!found) found = detectInPieces(text);
        const bool held = !words && (text.size() <= kHeldDecodedMost || found == TextEncoding::Gbk);
        if (words) {
            // Straight into the result, which can be taken back, in one reading: the stream
            // driver would do the same through its pieces, at a cost that a short text feels.
            words::WordStream stream(*words, *found, *found);
            if (uncertain) {
                stream.onUncertain([uncertain](const words::WordStream::Place& place) {
                    uncertain->push_back(uncertainOf(place));
                });
            }
            stream.convert(text, true, out);
        } else if (!held || !convertHeldText(*cache, text, found, out)) {
            std::optional<StreamDriver> driver;
            driver.emplace(*cache, *found, found);
            TextSource source(text);
            StringSink sink(out);
            driver->run(source, sink, false);
        }
        if (!mark) dropAddedMark(*found, text, out, before);
    } catch (const EncodingError& error) {
        out.resize(before);
        if (uncertain) uncertain->resize(reported);
        rethrow(error);
    } catch (const UnclearEncodingError& error) {
        rethrow(error);
    }
}

struct StreamConverter::State {
    Direction direction;
    bool annotate;
    bool mark;
    std::optional<StreamDriver> driver;  // once the encoding is known
    std::optional<TextEncoding> encoding;
    // Where it is to be found from the text: the detector, and the pieces it has seen meanwhile.
    std::optional<EncodingDetector> detector;
    std::string held;
    std::string start;         // the text's first bytes, for its byte-order mark
    bool scanned = false;      // the first reading is done
    bool converted = false;    // the second reading is done too
    bool markChecked = false;  // the result's start was looked at for a mark to take off

    std::shared_ptr<const words::WordConverter> words;  // by words

    void start_(TextEncoding found) {
        encoding = found;
        if (words) {
            driver.emplace(*words, found, found);
        } else {
            driver.emplace(builtInTable(), direction, annotate, found, found);
        }
    }
};

StreamConverter::StreamConverter(Target target, const Options& options)
    : state_(std::make_unique<State>()) {
    checkWordsOptions(options);
    state_->direction = directionOf(target);
    state_->annotate = options.annotate();
    state_->mark = options.mark();
    if (options.phrases()) state_->words = wordConverter(target, options);
    if (const auto encoding = engineEncoding(options.encoding())) {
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
        if (!s.encoding) {
            s.held.append(piece);
            if (!s.detector->decided() && !last) return;
            s.start_(s.detector->encoding());
            s.driver->scan(s.held, last);
            std::string().swap(s.held);
        } else {
            s.driver->scan(piece, last);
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
        s.driver->convert(piece, last, out);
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
    return Conversion(Target::Traditional, options).convert(text);
}
std::string toSimplified(std::string_view text, const Options& options) {
    return Conversion(Target::Simplified, options).convert(text);
}

std::string gbkToTraditional(std::string_view gbk, const GbkOptions& options) {
    return Conversion(Target::Traditional, options.annotate).convert(gbk);
}
std::string gbkToSimplified(std::string_view gbk, const GbkOptions& options) {
    return Conversion(Target::Simplified, options.annotate).convert(gbk);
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
