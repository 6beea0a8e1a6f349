#pragma once

#include <string_view>

#include "core/engine/Direction.h"
#include "core/words/WordOptions.h"

namespace tesmadil::words {

// The word tables the build makes (tools/WordTableGenerator.cpp) from OpenCC's dictionaries
// and jieba's frequencies, in the records WordDictionary reads.
struct EmbeddedWordTable {
    std::string_view words;       // cost, word, form (empty: its characters' usual forms)
    std::string_view characters;  // character, its forms, the usual one first
};

EmbeddedWordTable embeddedWordTable(Direction direction);

// A region's forms of characters, one character each, as character records: to traditional,
// those the standard result takes in the region; to simplified, the region's text read back
// into the standard forms. Empty for the standard forms.
std::string_view regionVariants(Region region, Direction direction);

// A region's own words (Taiwan's 軟體 for 软件), as word records that come after the direction's
// and replace their forms: to traditional, in the region's words; to simplified, read back from
// them. Empty for the standard forms.
std::string_view regionWords(Region region, Direction direction);

}  // namespace tesmadil::words
