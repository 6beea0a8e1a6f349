#pragma once

#include "core/engine/CharDictionary.h"
#include "data/EmbeddedResources.h"

namespace tesmadil::test {

inline const CharDictionary& shippedDictionary() {
    static const CharDictionary dictionary = CharDictionary::fromListBytes(
        embeddedResources().load("Jdic", "txt"), embeddedResources().load("Fdic", "txt"));
    return dictionary;
}

}  // namespace tesmadil::test
