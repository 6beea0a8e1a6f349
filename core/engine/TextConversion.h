#pragma once

#include <string>
#include <string_view>

#include "core/engine/CharDictionary.h"
#include "core/engine/Direction.h"

namespace tesmadil {

// What the immediate pass produces when nothing else touches the window: S and W both start
// as `text`, and every entry is applied with ReplacePair in table order. Throws
// ListIndexError when the traditional list is shorter than the simplified one.
std::string convertEntryByEntry(const CharDictionary& dictionary, std::string_view text,
                                Direction direction, bool annotate);

// The same result, byte for byte, in one pass over the text when the entries allow it (see
// CharExpansion), entry by entry otherwise.
std::string convertWholeText(const CharDictionary& dictionary, std::string_view text,
                             Direction direction, bool annotate);

}  // namespace tesmadil
