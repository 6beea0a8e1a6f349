#pragma once

#include <cstddef>
#include <string>

namespace tesmadil {

// What the window says of the loaded table, in UTF-8: the size on the dictionary tab, the two
// lists' captions and the status panel's text. The windows and the web page show these.
struct DictionaryCaptions {
    std::string size;         // "本字典可以识别2553（繁简体）的汉字。"
    std::string simplified;   // "汉字简体库：共2553条"
    std::string traditional;  // "汉字繁体库：共2553条"
    std::string status;       // "繁简汉字库：共2553条"
};

// The captions for lists of `simplified` and `traditional` items; the table's size is that of
// the simplified list.
DictionaryCaptions dictionaryCaptions(std::size_t simplified, std::size_t traditional);

}  // namespace tesmadil
