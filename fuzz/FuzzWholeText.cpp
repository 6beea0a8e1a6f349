// The one-pass conversion against the entry-by-entry rule, on the shipped table or on a small
// dictionary spelled out by the input. The shipped table's one-pass forms are made once per
// process for each way the strings it asks about occur (as the library keeps them), so that an
// input costs a walk over it, not the making of the table. The entry-by-entry rule on the
// shipped table runs over the entries whose searched string can occur in the text: the others
// do nothing by that rule, and searching the text for each of 2,553 strings cost more than
// all the rest of an input.
#include <algorithm>
#include <bitset>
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

// The shipped table's entries by the first two bytes (the one byte) of the string each one
// searches for, in their order: made once for each direction.
struct EntriesByStart {
    std::vector<std::vector<std::uint32_t>> byPair = std::vector<std::vector<std::uint32_t>>(65536);
    std::vector<std::vector<std::uint32_t>> byByte = std::vector<std::vector<std::uint32_t>>(256);
    std::vector<std::uint32_t> empty;  // searching for nothing, which the rule skips itself
};

const EntriesByStart& entriesByStart(tesmadil::Direction direction) {
    static const auto made = [](tesmadil::Direction way) {
        EntriesByStart index;
        const CharDictionary& table = shipped();
        const auto& searched =
            way == tesmadil::Direction::JTF ? table.simplified() : table.traditional();
        for (std::uint32_t i = 0; i < std::min(table.size(), searched.size()); ++i) {
            const std::string& x = searched[i];
            const auto at = [&](std::size_t k) { return static_cast<unsigned char>(x[k]); };
            if (x.empty()) index.empty.push_back(i);
            else if (x.size() == 1) index.byByte[at(0)].push_back(i);
            else index.byPair[at(0) << 8 | at(1)].push_back(i);
        }
        return index;
    };
    static const EntriesByStart both[2] = {made(tesmadil::Direction::JTF),
                                           made(tesmadil::Direction::FTJ)};
    return both[direction == tesmadil::Direction::FTJ];
}

// The shipped table's entries whose searched string may occur in the text, in their order: one
// whose first two bytes (its one byte) are nowhere in the text cannot.
CharDictionary entriesThatMayApply(std::string_view text, tesmadil::Direction direction) {
    const CharDictionary& table = shipped();
    if (table.traditional().size() != table.size()) return table;  // the rule's failure, as it is
    const EntriesByStart& index = entriesByStart(direction);
    std::vector<std::uint32_t> may = index.empty;
    std::bitset<256> bytes;
    std::bitset<65536> pairs;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (!bytes.test(byte)) {
            bytes.set(byte);
            may.insert(may.end(), index.byByte[byte].begin(), index.byByte[byte].end());
        }
        if (i + 1 == text.size()) break;
        const unsigned pair = byte << 8 | static_cast<unsigned char>(text[i + 1]);
        if (!pairs.test(pair)) {
            pairs.set(pair);
            may.insert(may.end(), index.byPair[pair].begin(), index.byPair[pair].end());
        }
    }
    std::sort(may.begin(), may.end());
    std::vector<std::string> simplified, traditional;
    for (const std::uint32_t i : may) {
        simplified.push_back(table.simplified()[i]);
        traditional.push_back(table.traditional()[i]);
    }
    return CharDictionary(std::move(simplified), std::move(traditional));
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
// items of at most 3 bytes, each item a length byte and its bytes, then the text. Flag 8 repeats
// the text to 4 KB or more (where the rule grows it at most fourfold): the walks that pieces so
// long take are chosen by their text, and shorter ones never reach them.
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
    // A small dictionary's chains can grow a text manyfold (each entry's replacement holding
    // what later entries search for), and the rule then walks the grown text once for each
    // entry: such a text is not repeated, as its piece alone shows the chains. The shipped
    // table grows a text at most some four times.
    const auto growsLittle = [&] {
        if (dictionary == &shipped()) return true;
        const std::string once =
            outcome(tesmadil::convertEntryByEntry, *dictionary, rest, direction, annotate);
        return once.size() <= 4 * rest.size() + 16;
    };
    std::string repeated;
    if (flags & 8 && !rest.empty() && growsLittle()) {
        while (repeated.size() < 4096) repeated += rest;
        rest = repeated;
    }

    const bool onShipped = dictionary == &shipped();
    const CharDictionary applying = onShipped ? entriesThatMayApply(rest, direction) : CharDictionary();
    const auto wholeText = onShipped ? cachedWholeText : tesmadil::convertWholeText;
    if (outcome(wholeText, *dictionary, rest, direction, annotate) !=
        outcome(tesmadil::convertEntryByEntry, onShipped ? applying : *dictionary, rest, direction,
                annotate)) {
        std::abort();
    }
    return 0;
}
