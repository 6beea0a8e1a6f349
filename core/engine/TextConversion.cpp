/*
 * Converts a whole text either by applying each dictionary entry in table order, with the original
 * text as S and the running result as W, or by one CharExpansion pass chosen from which asked
 * strings the text holds.
 */
#include "core/engine/TextConversion.h"

#include "core/engine/CharExpansion.h"
#include "core/engine/ReplacePair.h"

namespace tesmadil {

std::string convertEntryByEntry(const CharDictionary& dictionary, std::string_view text,
                                Direction direction, bool annotate) {
    std::string working(text);
    const auto size = static_cast<long long>(dictionary.size());
    for (long long i = 0; i < size; ++i) {
        if (auto changed = ReplacePair(text, working, dictionary.simplifiedAt(i),
                                       dictionary.traditionalAt(i), direction, annotate)) {
            // Moved only on a change, so entries that do nothing cost no copy.
            working = std::move(*changed);
        }
    }
    return working;
}

std::string convertWholeText(const CharDictionary& dictionary, std::string_view text,
                             Direction direction, bool annotate) {
    const auto occurs = [&](std::string_view x) -> std::optional<bool> {
        // Searched at every byte offset, as ReplacePair searches S, so both ways see the same
        // entries apply.
        return text.find(x) != std::string_view::npos;
    };
    const auto expansion = CharExpansion::build(dictionary, direction, annotate, occurs);
    if (!expansion) return convertEntryByEntry(dictionary, text, direction, annotate);
    std::string out;
    expansion->convert(text, true, out);
    return out;
}

}  // namespace tesmadil
