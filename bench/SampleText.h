#pragma once

#include <cstddef>
#include <random>
#include <string>

#include "core/engine/CharDictionary.h"

namespace tesmadil::bench {

// A GBK text of about `bytes` bytes that reads like simplified prose: mostly characters of
// the table and their counterparts, some common characters outside it, punctuation, ASCII
// and line breaks. The same seed gives the same text.
inline std::string sampleText(const CharDictionary& dictionary, std::size_t bytes,
                              unsigned seed = 20061225) {
    std::mt19937 random(seed);
    const std::string common[] = {
        "\xB5\xC4", "\xCA\xC7", "\xD4\xDA", "\xC8\xCB", "\xD3\xD0",
        "\xA3\xAC", "\xA1\xA3", "\xD6\xD0", "\xCE\xC4"};  // 的是在人有，。中文
    std::string text;
    text.reserve(bytes + 16);
    while (text.size() < bytes) {
        const unsigned pick = random() % 100;
        if (pick < 45) {
            text += dictionary.simplified()[random() % dictionary.size()];
        } else if (pick < 50) {
            text += dictionary.traditional()[random() % dictionary.size()];
        } else if (pick < 90) {
            text += common[random() % std::size(common)];
        } else if (pick < 97) {
            text += static_cast<char>('a' + random() % 26);
        } else {
            text += "\r\n";
        }
    }
    return text;
}

}  // namespace tesmadil::bench
