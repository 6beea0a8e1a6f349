#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/engine/Direction.h"

namespace tesmadil {

// Applies one dictionary entry (J, F) to the working text W, deciding from the source text S
// whether the entry matters at all.
//
// The searched string X is J for JTF and F for FTJ; Y is the other one. When X is empty or
// occurs nowhere in S (searched at every byte offset, character boundaries ignored), nothing
// happens. Otherwise every occurrence of X in W that begins at a character start becomes Y,
// or "X(Y) " when annotating; the scan goes on right after each match, so replacements are
// never searched again and matches never overlap.
//
// Returns the new W, or nothing when W is unchanged.
std::optional<std::string> ReplacePair(std::string_view S, std::string_view W, std::string_view J,
                                       std::string_view F, Direction direction, bool annotate);

}  // namespace tesmadil
