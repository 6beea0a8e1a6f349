#include "core/words/WordConverter.h"

#include <algorithm>
#include <array>
#include <mutex>

#include "core/words/EmbeddedWordTables.h"

#include "core/words/HanCharacter.h"

namespace tesmadil::words {

WordConverter::WordConverter(const WordOptions& options)
    : options_(options),
      dictionary_(&WordDictionary::builtIn(options.direction, options.regionWords ? options.region : Region::Standard)) {
    if (!options.userWords.empty()) {
        auto own = std::make_shared<WordDictionary>(*dictionary_);
        // A user's word is surer than any of the dictionary's: it costs the least.
        const std::uint32_t cost = std::max<std::uint32_t>(own->lowestCost(), 2) - 1;
        for (const auto& [word, form] : options.userWords) own->addWord(word, form, cost);
        own_ = std::move(own);
        dictionary_ = own_.get();
    }
    if (options.region != Region::Standard) {
        variants_ = WordDictionary::oneToOne(regionVariants(options.region, options.direction));
        writesVariants_ = options.direction == Direction::JTF;
        readsVariants_ = !writesVariants_;
    }
    plain_ = !options.annotate && !writesVariants_ && !readsVariants_;
}

std::u32string_view WordConverter::regional(std::u32string_view form, std::u32string& scratch) const {
    if (!writesVariants_) return form;
    scratch.assign(form);
    for (char32_t& c : scratch) c = regional(c);
    return scratch;
}

const WordConverter& WordConverter::shared(Direction direction, bool annotate, Region region,
                                           bool regionWords) {
    // Each made when first asked for, so that one direction does not load the other's words.
    constexpr std::size_t kRegions = 3;
    static std::array<std::once_flag, 2 * 2 * kRegions * 2> made;
    static std::array<std::unique_ptr<WordConverter>, 2 * 2 * kRegions * 2> converters;
    regionWords = regionWords && region != Region::Standard;
    const std::size_t i = (((direction == Direction::JTF ? 0u : 1u) * 2 + (annotate ? 1u : 0u)) * kRegions +
                           static_cast<std::size_t>(region)) * 2 + (regionWords ? 1u : 0u);
    std::call_once(made[i], [&] {
        WordOptions options;
        options.direction = direction;
        options.annotate = annotate;
        options.region = region;
        options.regionWords = regionWords;
        converters[i] = std::make_unique<WordConverter>(options);
    });
    return *converters[i];
}

void WordConverter::convertOtherChar(char32_t source, std::u32string& out) const {
    const char32_t c = readsVariants_ ? regional(source) : source;
    if (c < 0x10000 && !options_.annotate) {
        if (const char32_t usual = dictionary_->usualChar(c); usual != 0) {
            out += writesVariants_ ? regional(usual) : usual;
            return;
        }
    }
    const auto& forms = dictionary_->formsOf(c);
    thread_local std::u32string scratch;
    const std::u32string_view form =
        forms.empty() ? regional(std::u32string_view(&c, 1), scratch) : regional(forms[0], scratch);
    if (form.size() == 1 && form[0] == source) {
        out += source;
        return;
    }
    if (options_.annotate) {
        out += source;
        out += U'(';
        out += form;
        out += U") ";
        return;
    }
    out += form;
}

// A word in its form: each character that changed annotated, when asked, or the whole word
// where its form is not as long.
void WordConverter::writeWord(std::u32string_view source, std::u32string_view standardForm,
                          std::u32string& out) const {
    thread_local std::u32string scratch;
    const std::u32string_view form = regional(standardForm, scratch);
    if (!options_.annotate || form == source) {
        out += form;
        return;
    }
    if (form.size() != source.size()) {
        out += source;
        out += U'(';
        out += form;
        out += U") ";
        return;
    }
    for (std::size_t i = 0; i < source.size(); ++i) {
        out += source[i];
        if (form[i] == source[i]) continue;
        out += U'(';
        out += form[i];
        out += U") ";
    }
}

namespace {

// Where a run's conversion goes: characters, as convertRun() gives them.
class CharWriter {
  public:
    CharWriter(const WordConverter& converter, std::u32string& out) : converter_(converter), out_(out) {}
    void start(std::size_t) {}
    void word(std::u32string_view source, std::u32string_view form) { converter_.writeWord(source, form, out_); }
    void character(char32_t c) { converter_.convertChar(c, out_); }
    void finish() {}

  private:
    const WordConverter& converter_;
    std::u32string& out_;
};

// The same written as UTF-8 bytes straight into the result, for a conversion with neither
// region nor annotation, so that the characters are not held and encoded a second time.
class Utf8Writer {
  public:
    Utf8Writer(const WordDictionary& dictionary, std::string& out)
        : dictionary_(dictionary), out_(out), base_(out.size()) {}
    // Room is kept for four bytes a character of the run not yet written, so that a character
    // of one form of one character is written without a check.
    void start(std::size_t characters) {
        characters_ = characters;
        room(4 * characters + 16);
    }
    void word(std::u32string_view, std::u32string_view form) {
        room(4 * (form.size() + characters_));
        for (char32_t c : form) put(c);
    }
    void character(char32_t c) {
        if (c < 0x10000) {
            if (const char32_t usual = dictionary_.usualChar(c); usual != 0) {
                put(usual);
                return;
            }
        }
        const auto& forms = dictionary_.formsOf(c);
        if (forms.empty()) {
            put(c);
        } else {
            word({}, forms[0]);
        }
    }
    void finish() {
        if (at_ != nullptr) out_.resize(static_cast<std::size_t>(at_ - out_.data()));
    }

  private:
    // Makes room for `bytes` more, keeping what is written.
    void room(std::size_t bytes) {
        if (static_cast<std::size_t>(end_ - at_) >= bytes) return;
        const std::size_t written = at_ == nullptr ? base_ : static_cast<std::size_t>(at_ - out_.data());
        // Beyond what is asked, as much again as this run has written, so that a run whose
        // forms are longer than it grows its room a few times only.
        out_.resize(written + std::max(bytes, written - base_ + 64));
        at_ = out_.data() + written;
        end_ = out_.data() + out_.size();
    }
    // No code point here is a surrogate: each came decoded or from the tables.
    void put(char32_t c) {
        if (c < 0x80) {
            *at_++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *at_++ = static_cast<char>(0xC0 | (c >> 6));
            *at_++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *at_++ = static_cast<char>(0xE0 | (c >> 12));
            *at_++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *at_++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *at_++ = static_cast<char>(0xF0 | (c >> 18));
            *at_++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *at_++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *at_++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    const WordDictionary& dictionary_;
    std::string& out_;
    std::size_t base_;  // the result's size before the run
    std::size_t characters_ = 0;  // in the run
    char* at_ = nullptr;
    char* end_ = nullptr;
};

}  // namespace

std::size_t WordConverter::convertRun(std::u32string_view original, bool whole, std::u32string& out,
                                      std::size_t offset,
                                      const std::function<void(const UncertainChar&)>& uncertain) const {
    CharWriter writer(*this, out);
    return cut(original, whole, writer, offset, uncertain);
}

std::size_t WordConverter::convertRunUtf8(std::u32string_view run, bool whole, std::string& out,
                                          const std::function<void(const UncertainChar&)>& uncertain) const {
    Utf8Writer writer(*dictionary_, out);
    return cut(run, whole, writer, 0, uncertain);
}

template <class Writer>
std::size_t WordConverter::cut(std::u32string_view original, bool whole, Writer& out, std::size_t offset,
                               const std::function<void(const UncertainChar&)>& uncertain) const {
    // The region's text is read in the standard forms; what is annotated is what came.
    thread_local std::u32string read;
    std::u32string_view run = original;
    if (readsVariants_) {
        read.assign(original);
        for (char32_t& c : read) c = regional(c);
        run = read;
    }
    const std::size_t n = run.size();
    if (n == 0) return 0;
    const WordDictionary& d = *dictionary_;
    out.start(n);
    // Most runs hold no character whose form hangs on the cut: no cut is needed.
    if (std::none_of(run.begin(), run.end(), [&](char32_t c) { return d.dependsOnWords(c); })) {
        for (char32_t c : original) out.character(c);
        out.finish();
        return n;
    }
    // best[i]: the least cost of run[i..n); end[i], word[i]: the first word of that reading.
    thread_local std::vector<std::uint32_t> best, end, word;
    if (best.size() < n + 1) {
        best.resize(n + 1);
        end.resize(n + 1);
        word.resize(n + 1);
    }
    best[n] = 0;
    // The first search of a walk from i reads memory the cache seldom holds: it is asked for a
    // few places ahead, so that those reads overlap.
    constexpr std::size_t kAhead = 3;
    const auto prefetch = [&](std::size_t at) {
        const WordDictionary::Step first = d.step(WordDictionary::kRoot, run[at]);
        if (first.leadsOn()) d.prefetch(first.node, run[at + 1]);
    };
    for (std::size_t k = 0; k <= kAhead && k + 2 <= n; ++k) prefetch(n - 2 - k);
    for (std::size_t i = n; i-- > 0;) {
        if (i >= kAhead + 1) prefetch(i - kAhead - 1);
        WordDictionary::Step step = d.step(WordDictionary::kRoot, run[i]);
        std::uint32_t least = d.unknownCost() + best[i + 1];
        std::uint32_t firstEnd = static_cast<std::uint32_t>(i + 1), firstWord = WordDictionary::kNone;
        for (std::size_t j = i; step.node != WordDictionary::kNone;) {
            if (const std::uint32_t cost = step.cost(); cost != 0 && cost + best[j + 1] <= least) {
                // On a tie the longer word: it says more.
                least = cost + best[j + 1];
                firstEnd = static_cast<std::uint32_t>(j + 1);
                // A word of its characters' usual forms is written as they are.
                firstWord = step.hasForm() ? step.node : WordDictionary::kNone;
            }
            if (++j == n || !step.leadsOn()) break;
            step = d.step(step.node, run[j]);
        }
        best[i] = least;
        end[i] = firstEnd;
        word[i] = firstWord;
    }
    const std::size_t until = whole ? n : (n > kTail ? n - kTail : 0);
    std::size_t i = 0;
    while (i < n && (whole || end[i] <= until)) {
        const std::size_t e = end[i];
        const std::u32string_view source = original.substr(i, e - i);
        const std::u32string_view form =
            word[i] == WordDictionary::kNone ? std::u32string_view() : d.form(word[i]);
        if (!form.empty()) {
            out.word(source, form);
        } else {
            for (std::size_t k = i; k < e; ++k) out.character(original[k]);
            if (uncertain && e == i + 1) {
                const auto& forms = d.formsOf(run[i]);
                // Named as the text has it; its forms are those of what it was read as.
                if (forms.size() > 1) uncertain(UncertainChar{offset + i, original[i], &forms});
            }
        }
        i = e;
    }
    out.finish();
    return i;
}

void WordConverter::convert(std::u32string_view text, std::u32string& out,
                            const std::function<void(const UncertainChar&)>& uncertain) const {
    for (std::size_t i = 0; i < text.size();) {
        if (!isHan(text[i])) {
            convertChar(text[i], out);
            ++i;
            continue;
        }
        std::size_t e = i + 1;
        while (e < text.size() && isHan(text[e])) ++e;
        convertRun(text.substr(i, e - i), true, out, i, uncertain);
        i = e;
    }
}

}  // namespace tesmadil::words
