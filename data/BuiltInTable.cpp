#include "data/BuiltInTable.h"

#include "data/EmbeddedResources.h"

namespace tesmadil {

const CharDictionary& builtInTable() {
    static const CharDictionary table = CharDictionary::fromListBytes(
        embeddedResources().load("Jdic", "txt"), embeddedResources().load("Fdic", "txt"));
    return table;
}

}  // namespace tesmadil
