#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/engine/Direction.h"

namespace tesmadil::words {

// The user's own words from a UTF-8 text of "simplified<TAB>traditional" lines (blank lines
// and lines starting with # left out), as WordOptions::userWords takes them for the direction:
// simplified then traditional to traditional, the other way round to simplified. Throws
// tesmadil::Error naming the line that is not such a pair of Han words.
std::vector<std::pair<std::u32string, std::u32string>> parseUserWords(std::string_view utf8,
                                                                       Direction direction);

// The same from pairs of UTF-8 words, simplified then traditional, as the library and Python
// take them. Throws tesmadil::Error naming the pair (from 1) that is not two Han words.
std::vector<std::pair<std::u32string, std::u32string>> userWordsOf(
    const std::vector<std::pair<std::string, std::string>>& pairs, Direction direction);

}  // namespace tesmadil::words
