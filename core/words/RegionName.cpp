/*
 * Maps a two-letter name to a region, folding only ASCII capitals, so "TW", "Tw" and "tw" all give
 * Taiwan.
 */
#include "core/words/RegionName.h"

namespace tesmadil::words {

std::optional<Region> regionOfName(std::string_view name) {
    if (name.size() != 2) return std::nullopt;
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    const char a = lower(name[0]), b = lower(name[1]);
    if (a == 't' && b == 'w') return Region::Taiwan;
    if (a == 'h' && b == 'k') return Region::HongKong;
    return std::nullopt;
}

}  // namespace tesmadil::words
