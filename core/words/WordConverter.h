#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/words/WordDictionary.h"
#include "core/words/WordOptions.h"

namespace tesmadil::words {

// A character that has several forms and that no word decided: where it is in the text given,
// the form chosen (its usual one) and all its forms.
struct UncertainChar {
    std::size_t offset;
    char32_t character;
    const std::vector<std::u32string>* forms;
};

// Converts text by words: each run of Han characters is cut into the words of the likeliest
// reading (the least total cost, found right to left over every word that matches, as a
// unigram model does), each word takes its form, and a character outside any word its usual
// form. Made once per options, then only read: threads may share it.
class WordConverter {
  public:
    explicit WordConverter(const WordOptions& options);
    // The one converter with the dictionary alone, for a direction, annotation and region
    // (with its own words or not), made on first use and kept.
    static const WordConverter& shared(Direction direction, bool annotate,
                                       Region region = Region::Standard, bool regionWords = false);

    // Appends the conversion of `text` to `out`. `uncertain`, when given, hears of each
    // character of several forms that no word decided, in order.
    void convert(std::u32string_view text, std::u32string& out,
                 const std::function<void(const UncertainChar&)>& uncertain = {}) const;

    // A run of Han characters, or its start: unless `whole`, only as far as a cut at least
    // kTail characters before its end, as the rest may belong to words that go on. Returns how
    // many characters it converted.
    std::size_t convertRun(std::u32string_view run, bool whole, std::u32string& out,
                           std::size_t offset = 0,
                           const std::function<void(const UncertainChar&)>& uncertain = {}) const;
    static constexpr std::size_t kTail = 64;
    // The same in UTF-8, appended to `out`, for a conversion with neither region nor
    // annotation (writesUtf8Directly()).
    std::size_t convertRunUtf8(std::u32string_view run, bool whole, std::string& out,
                               const std::function<void(const UncertainChar&)>& uncertain = {}) const;
    bool writesUtf8Directly() const { return plain_; }

    // A character outside any word, in its usual form (annotated when asked).
    void convertChar(char32_t c, std::u32string& out) const {
        // Most characters: one form of one character, neither region nor annotation.
        if (plain_ && c < 0x10000) {
            if (const char32_t usual = dictionary_->usualChar(c); usual != 0) {
                out += usual;
                return;
            }
        }
        convertOtherChar(c, out);
    }
    // Whether a character that is not Han is written as it came (so a stream may copy its
    // bytes).
    bool keeps(char32_t c) const { return plain_ && c < 0x10000 && dictionary_->usualChar(c) == c; }

    const WordDictionary& dictionary() const { return *dictionary_; }
    const WordOptions& options() const { return options_; }

    // A word in its form, in the region's characters, annotated when asked.
    void writeWord(std::u32string_view source, std::u32string_view form, std::u32string& out) const;

  private:
    template <class Writer>
    std::size_t cut(std::u32string_view run, bool whole, Writer& out, std::size_t offset,
                    const std::function<void(const UncertainChar&)>& uncertain) const;
    void convertOtherChar(char32_t c, std::u32string& out) const;
    // A form in the region's characters, to traditional.
    std::u32string_view regional(std::u32string_view form, std::u32string& scratch) const;
    char32_t regional(char32_t c) const { return c < 0x10000 && variants_[c] != 0 ? variants_[c] : c; }

    WordOptions options_;
    std::shared_ptr<const WordDictionary> own_;  // with the user's words
    const WordDictionary* dictionary_;
    // The region's forms: of what is written (to traditional) or what is read (to
    // simplified); empty for the standard forms.
    std::vector<char32_t> variants_;
    bool writesVariants_ = false, readsVariants_ = false;
    bool plain_ = false;  // no region, no annotation
};

}  // namespace tesmadil::words
