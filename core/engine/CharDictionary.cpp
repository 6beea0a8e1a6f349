/*
 * Builds the table from list-file bytes, splitting each list into lines, and reads items by signed
 * index. Both accessors share one bounds check, which throws ListIndexError with the requested
 * index.
 */
#include "core/engine/CharDictionary.h"

#include "core/Errors.h"
#include "core/files/ListLoader.h"

namespace tesmadil {
namespace {

const std::string& itemAt(const std::vector<std::string>& items, long long index) {
    // The sign test comes first, so the unsigned comparison never sees a negative value.
    if (index < 0 || static_cast<unsigned long long>(index) >= items.size()) {
        throw ListIndexError(index);
    }
    return items[static_cast<std::size_t>(index)];
}

}  // namespace

CharDictionary CharDictionary::fromListBytes(std::string_view simplified,
                                             std::string_view traditional) {
    return CharDictionary(splitListLines(simplified), splitListLines(traditional));
}

const std::string& CharDictionary::simplifiedAt(long long index) const {
    return itemAt(simplified_, index);
}

const std::string& CharDictionary::traditionalAt(long long index) const {
    return itemAt(traditional_, index);
}

}  // namespace tesmadil
