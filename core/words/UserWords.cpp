#include "core/words/UserWords.h"

#include <algorithm>

#include "core/Errors.h"
#include "core/encoding/TextCodec.h"
#include "core/words/HanCharacter.h"

namespace tesmadil::words {

std::vector<std::pair<std::u32string, std::u32string>> parseUserWords(std::string_view utf8,
                                                                       Direction direction) {
    std::vector<std::pair<std::u32string, std::u32string>> words;
    std::size_t number = 0;
    if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
    while (!utf8.empty()) {
        ++number;
        const std::size_t end = std::min(utf8.find('\n'), utf8.size());
        std::string_view line = utf8.substr(0, end);
        utf8.remove_prefix(std::min(end + 1, utf8.size()));
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        std::u32string text;
        for (std::size_t at = 0; at < line.size();) {
            const DecodedChar c = decodeChar(TextEncoding::Utf8, line.substr(at));
            if (c.status != DecodedChar::Ok)
                throw Error("Line " + std::to_string(number) + " of the word list is not valid UTF-8");
            text += static_cast<char32_t>(c.codePoint);
            at += c.length;
        }
        const std::size_t tab = text.find(U'\t');
        std::u32string simplified = text.substr(0, tab);
        std::u32string traditional = tab == std::u32string::npos ? U"" : text.substr(tab + 1);
        const auto han = [](const std::u32string& w) {
            return !w.empty() && std::all_of(w.begin(), w.end(), isHan);
        };
        // A word is cut only from Han characters, so only such a word can ever match.
        if (!han(simplified) || !han(traditional))
            throw Error("Line " + std::to_string(number) +
                        " of the word list is not a simplified word, a tab and its traditional form, "
                        "in Han characters");
        if (direction == Direction::JTF) {
            words.emplace_back(std::move(simplified), std::move(traditional));
        } else {
            words.emplace_back(std::move(traditional), std::move(simplified));
        }
    }
    return words;
}

}  // namespace tesmadil::words
