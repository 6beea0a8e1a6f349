#pragma once

#include <string>
#include <string_view>

#include "core/words/WordStream.h"

namespace tesmadil::words {

// One line about a character of several forms that no word decided, in UTF-8:
// "notes.txt:3:14: 发 -> 發 (also 髮)\n".
std::string uncertainText(std::string_view file, const WordStream::Place& place);

// The code points in UTF-8.
std::string utf8Of(std::u32string_view text);

}  // namespace tesmadil::words
