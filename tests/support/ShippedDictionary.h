/*
 * Gives tests the character table built into the program.
 */
#pragma once

#include "core/engine/CharDictionary.h"
#include "data/BuiltInTable.h"

namespace tesmadil::test {

inline const CharDictionary& shippedDictionary() {
    return builtInTable();
}

}  // namespace tesmadil::test
