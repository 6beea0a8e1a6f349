// The one-pass conversion against the entry-by-entry rule, on the shipped table or on a small
// dictionary spelled out by the input. The shipped table's one-pass forms are made once per
// process for each way the strings it asks about occur (as the library keeps them), so that an
// input costs a walk over it, not the making of the table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/engine/CharDictionary.h"
#include "core/engine/ExpansionCache.h"
#include "core/Errors.h"
#include "core/engine/TextConversion.h"
#include "data/BuiltInTable.h"

namespace {

using tesmadil::CharDictionary;

const CharDictionary& shipped() {
    return tesmadil::builtInTable();
}

// The shipped table's forms, one cache for each direction and annotation.
const tesmadil::ExpansionCache& cacheFor(tesmadil::Direction direction, bool annotate) {
    static const tesmadil::ExpansionCache caches[2][2] = {
        {tesmadil::ExpansionCache(shipped(), tesmadil::Direction::JTF, false),
         tesmadil::ExpansionCache(shipped(), tesmadil::Direction::JTF, true)},
        {tesmadil::ExpansionCache(shipped(), tesmadil::Direction::FTJ, false),
         tesmadil::ExpansionCache(shipped(), tesmadil::Direction::FTJ, true)}};
    return caches[direction == tesmadil::Direction::FTJ][annotate];
}

// The one pass through the cache; convertWholeText's own making of the table when the cache
// keeps no form for the way this text holds the strings.
std::string cachedWholeText(const CharDictionary& dictionary, std::string_view text,
                            tesmadil::Direction direction, bool annotate) {
    const tesmadil::ExpansionCache& cache = cacheFor(direction, annotate);
    if (!cache.tracksPresence()) return tesmadil::convertWholeText(dictionary, text, direction, annotate);
    const auto* forms = cache.forms(cache.presenceIn(text));
    if (!forms) return tesmadil::convertWholeText(dictionary, text, direction, annotate);
    std::string out;
    forms->expansion().convert(text, true, out);
    return out;
}

std::string outcome(std::string (*convert)(const CharDictionary&, std::string_view,
                                           tesmadil::Direction, bool),
                    const CharDictionary& dictionary, std::string_view text,
                    tesmadil::Direction direction, bool annotate) {
    try {
        return convert(dictionary, text, direction, annotate);
    } catch (const tesmadil::ListIndexError& error) {
        return std::string("failure: ") + error.what();
    }
}

}  // namespace

// Input: a flags byte, then for a small dictionary up to 6 simplified and up to 6 traditional
// items of at most 3 bytes, each item a length byte and its bytes, then the text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto direction = flags & 1 ? tesmadil::Direction::FTJ : tesmadil::Direction::JTF;
    const bool annotate = flags & 2;

    CharDictionary small;
    const CharDictionary* dictionary = &shipped();
    if (flags & 4) {
        std::vector<std::string> lists[2];
        for (int list = 0; list < 2; ++list) {
            const std::size_t count = rest.empty() ? 0 : static_cast<std::uint8_t>(rest[0]) % 7;
            if (!rest.empty()) rest.remove_prefix(1);
            for (std::size_t i = 0; i < count && !rest.empty(); ++i) {
                const std::size_t length =
                    std::min<std::size_t>(static_cast<std::uint8_t>(rest[0]) % 4, rest.size() - 1);
                lists[list].emplace_back(rest.substr(1, length));
                rest.remove_prefix(1 + length);
            }
        }
        small = CharDictionary(lists[0], lists[1]);
        dictionary = &small;
        if (rest.size() > 64) rest = rest.substr(0, 64);
    } else if (rest.size() > 512) {
        rest = rest.substr(0, 512);
    }

    const auto wholeText = dictionary == &shipped() ? cachedWholeText : tesmadil::convertWholeText;
    if (outcome(wholeText, *dictionary, rest, direction, annotate) !=
        outcome(tesmadil::convertEntryByEntry, *dictionary, rest, direction, annotate)) {
        std::abort();
    }
    return 0;
}
