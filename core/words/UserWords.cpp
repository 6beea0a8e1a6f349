/*
 * Turns a user's word list, given as text lines or as pairs, into the direction's (word, form)
 * pairs. Each entry is decoded from UTF-8, and both of its sides must be non-empty Han words.
 * add() then puts first the side the direction reads. Entries keep their order and their
 * duplicates, and the first bad one throws, counted from 1.
 */
#include "core/words/UserWords.h"

#include <algorithm>
#include <optional>

#include "core/Errors.h"
#include "core/encoding/TextCodec.h"
#include "core/words/HanCharacter.h"

namespace tesmadil::words {

namespace {

// A UTF-8 text's characters; none when it is not valid UTF-8.
std::optional<std::u32string> decoded(std::string_view utf8) {
    std::u32string text;
    for (std::size_t at = 0; at < utf8.size();) {
        const DecodedChar c = decodeChar(TextEncoding::Utf8, utf8.substr(at));
        if (c.status != DecodedChar::Ok) return std::nullopt;
        text += static_cast<char32_t>(c.codePoint);
        at += c.length;
    }
    return text;
}

// A word is cut only from Han characters, so only such a word can ever match.
bool hanWord(const std::u32string& w) {
    return !w.empty() && std::all_of(w.begin(), w.end(), isHan);
}

// The pair in the order the direction reads it: the word, then its form.
void add(std::u32string simplified, std::u32string traditional, Direction direction,
         std::vector<std::pair<std::u32string, std::u32string>>& words) {
    // To traditional (JTF) the simplified word is what is read and the traditional what is
    // written; otherwise the pair is swapped.
    if (direction == Direction::JTF) {
        words.emplace_back(std::move(simplified), std::move(traditional));
    } else {
        words.emplace_back(std::move(traditional), std::move(simplified));
    }
}

}  // namespace

std::vector<std::pair<std::u32string, std::u32string>> parseUserWords(std::string_view utf8,
                                                                       Direction direction) {
    std::vector<std::pair<std::u32string, std::u32string>> words;
    std::size_t number = 0;
    // A leading UTF-8 byte order mark is dropped, so that it does not become part of the first
    // word.
    if (utf8.starts_with("\xEF\xBB\xBF")) utf8.remove_prefix(3);
    while (!utf8.empty()) {
        ++number;
        // On a last line without a newline, find gives npos; the min makes that the rest of the
        // text, and the removal below then empties utf8, which ends the loop.
        const std::size_t end = std::min(utf8.find('\n'), utf8.size());
        std::string_view line = utf8.substr(0, end);
        utf8.remove_prefix(std::min(end + 1, utf8.size()));
        // A CRLF file's lines lose their carriage return before they are checked.
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Blank lines and comment lines still advance number, so an error names the file's real
        // line.
        if (line.empty() || line.front() == '#') continue;
        const std::optional<std::u32string> text = decoded(line);
        if (!text) throw Error("Line " + std::to_string(number) + " of the word list is not valid UTF-8");
        const std::size_t tab = text->find(U'\t');
        std::u32string simplified = text->substr(0, tab);
        // "头发\t頭髮" splits at the first tab into 头发 and 頭髮. A line without a tab gets an empty
        // traditional side and fails the check, and a second tab stays in the traditional side and
        // fails it too.
        std::u32string traditional = tab == std::u32string::npos ? U"" : text->substr(tab + 1);
        if (!hanWord(simplified) || !hanWord(traditional))
            throw Error("Line " + std::to_string(number) +
                        " of the word list is not a simplified word, a tab and its traditional form, "
                        "in Han characters");
        add(std::move(simplified), std::move(traditional), direction, words);
    }
    return words;
}

std::vector<std::pair<std::u32string, std::u32string>> userWordsOf(
    const std::vector<std::pair<std::string, std::string>>& pairs, Direction direction) {
    std::vector<std::pair<std::u32string, std::u32string>> words;
    std::size_t number = 0;
    for (const auto& [simplifiedUtf8, traditionalUtf8] : pairs) {
        ++number;
        std::optional<std::u32string> simplified = decoded(simplifiedUtf8);
        std::optional<std::u32string> traditional = decoded(traditionalUtf8);
        if (!simplified || !traditional || !hanWord(*simplified) || !hanWord(*traditional))
            throw Error("Word " + std::to_string(number) +
                        " of the list is not a simplified word and its traditional form, each in "
                        "Han characters");
        add(std::move(*simplified), std::move(*traditional), direction, words);
    }
    return words;
}

}  // namespace tesmadil::words
