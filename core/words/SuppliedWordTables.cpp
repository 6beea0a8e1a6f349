/*
 * Keeps six views into a caller's word-table file for each direction and hands them out as if they
 * were embedded tables. supplyWordTables() checks the header and slices the file, and the lookups
 * below only read those slices. embeddedWordTable() therefore throws until its direction is
 * supplied, while the region lookups give empty views until then.
 */
#include "core/words/SuppliedWordTables.h"

#include <array>
#include <cstdint>

#include "core/Errors.h"
#include "core/words/EmbeddedWordTables.h"

namespace tesmadil::words {

namespace {

// The words, the characters, Taiwan's forms, Hong Kong's, Taiwan's words, Hong Kong's.
using Parts = std::array<std::string_view, 6>;

Parts& supplied(Direction direction) {
    // Each direction's slices start empty, and an empty words slice is what marks a direction as
    // not yet supplied.
    static Parts toTraditional, toSimplified;
    return direction == Direction::JTF ? toTraditional : toSimplified;
}

}  // namespace

void supplyWordTables(Direction direction, std::string_view file) {
    Parts& parts = supplied(direction);
    if (!parts[0].empty()) return;
    // The header is the tag "TSMW" followed by one 4-byte little-endian length per part, 28 bytes
    // in all; the parts follow in that order.
    constexpr std::size_t kHead = 4 + 4 * std::tuple_size_v<Parts>;
    if (file.size() < kHead || file.substr(0, 4) != "TSMW") throw Error("This is not a file of word tables");
    Parts read;
    std::size_t at = kHead;
    for (std::size_t i = 0; i < read.size(); ++i) {
        std::uint32_t n = 0;
        for (int k = 0; k < 4; ++k) n |= std::uint32_t{static_cast<unsigned char>(file[4 + 4 * i + k])} << (8 * k);
        if (file.size() - at < n) throw Error("The word tables are cut short");
        read[i] = file.substr(at, n);
        at += n;
    }
    if (read[0].empty() || read[1].empty()) throw Error("This is not a file of word tables");
    // This assignment comes only after every part has checked out, so a file that throws leaves
    // the direction unsupplied.
    parts = read;
}

bool wordTablesSupplied(Direction direction) { return !supplied(direction)[0].empty(); }

EmbeddedWordTable embeddedWordTable(Direction direction) {
    const Parts& parts = supplied(direction);
    if (parts[0].empty()) throw Error("The word tables are not loaded");
    return {parts[0], parts[1]};
}

std::string_view regionVariants(Region region, Direction direction) {
    const Parts& parts = supplied(direction);
    switch (region) {
    case Region::Taiwan: return parts[2];
    case Region::HongKong: return parts[3];
    default: return {};
    }
}

std::string_view regionWords(Region region, Direction direction) {
    const Parts& parts = supplied(direction);
    switch (region) {
    case Region::Taiwan: return parts[4];
    case Region::HongKong: return parts[5];
    default: return {};
    }
}

}  // namespace tesmadil::words
