#pragma once

#include "core/engine/CharDictionary.h"

namespace tesmadil {

// The built-in table, from the embedded lists "Jdic" and "Fdic" (as the build prepared them,
// data/PreparedTable.h, with their one-pass forms): made once, on first use, and
// shared by every caller and thread.
const CharDictionary& builtInTable();

}  // namespace tesmadil
