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
void WordConverter::write(std::u32string_view source, std::u32string_view standardForm,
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

std::size_t WordConverter::convertRun(std::u32string_view original, bool whole, std::u32string& out,
                                      std::size_t offset,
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
    // Most runs hold no character whose form hangs on the cut: no cut is needed.
    if (std::none_of(run.begin(), run.end(), [&](char32_t c) { return d.dependsOnWords(c); })) {
        for (char32_t c : original) convertChar(c, out);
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
            write(source, form, out);
        } else {
            for (std::size_t k = i; k < e; ++k) convertChar(original[k], out);
            if (uncertain && e == i + 1) {
                const auto& forms = d.formsOf(run[i]);
                // Named as the text has it; its forms are those of what it was read as.
                if (forms.size() > 1) uncertain(UncertainChar{offset + i, original[i], &forms});
            }
        }
        i = e;
    }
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
