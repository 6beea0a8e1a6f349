#pragma once

#include <string_view>

#include "core/engine/Direction.h"

namespace tesmadil::words {

// The word tables the build makes (tools/WordTableGenerator.cpp) from OpenCC's dictionaries
// and jieba's frequencies, in the records WordDictionary reads.
struct EmbeddedWordTable {
    std::string_view words;       // cost, word, form (empty: its characters' usual forms)
    std::string_view characters;  // character, its forms, the usual one first
};

EmbeddedWordTable embeddedWordTable(Direction direction);

}  // namespace tesmadil::words
