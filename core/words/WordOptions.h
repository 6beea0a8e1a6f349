#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/engine/Direction.h"

namespace tesmadil::words {

// Whose traditional forms: OpenCC's standard ones, or Taiwan's or Hong Kong's (為/爲, 裡/裏).
enum class Region { Standard, Taiwan, HongKong };

// How a text is converted by words: what the front ends (the converter, the library, Python,
// the web page) fill in, once per conversion; new choices come here with their defaults.
struct WordOptions {
    Direction direction = Direction::JTF;
    // Each changed character written with its counterpart, as "国(國) ".
    bool annotate = false;
    // To traditional, the forms written; to simplified, the forms read.
    Region region = Region::Standard;
    // With a region, its own words too (软件 -> 軟體 in Taiwan; back, 軟體 -> 软件).
    bool regionWords = false;
    // The user's own words, source then form, which win over the dictionary's.
    std::vector<std::pair<std::u32string, std::u32string>> userWords;
};

}  // namespace tesmadil::words
