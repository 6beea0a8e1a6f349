/*
 * Converts a whole text by applying every dictionary entry in index order through ReplacePair,
 * passing the untouched source along with the result so far.
 */
#include "core/TextConversion.h"

#include "core/ReplacePair.h"

namespace tesmadil {

std::string convertEntryByEntry(const CharDictionary& dictionary, std::string_view text,
                                Direction direction, bool annotate) {
    std::string working(text);
    const auto size = static_cast<long long>(dictionary.size());
    // An entry that yields nothing leaves the result as it was; an empty dictionary returns the
    // text unchanged.
    for (long long i = 0; i < size; ++i) {
        if (auto changed = ReplacePair(text, working, dictionary.simplifiedAt(i),
                                       dictionary.traditionalAt(i), direction, annotate)) {
            working = std::move(*changed);
        }
    }
    return working;
}

}  // namespace tesmadil
