/*
 * Builds the per-code-point flags a watch steps through: which watched strings lie within a
 * spelling, and which byte of a two-byte string sits at its edge. prepare() fills a 16-bit entry
 * for each BMP code point from the GB18030 spelling table; code points above it are spelled when
 * met.
 */
#include "core/engine/SpellingWatch.h"

#include "core/encoding/TextCodec.h"

namespace tesmadil {

bool SpellingWatch::suits(const std::vector<std::string>& watched) {
    if (watched.size() > kMostWatched) return false;
    for (const std::string& w : watched) {
        // Two bytes at most, since step() joins only one character boundary; five strings fill the
        // three 5-bit fields of a 16-bit entry.
        if (w.empty() || w.size() > 2) return false;
    }
    return true;
}

unsigned SpellingWatch::flagsOf(std::string_view spelling) const {
    unsigned f = 0;
    if (spelling.empty()) return f;
    for (std::size_t k = 0; k < watched_.size(); ++k) {
        const std::string& w = watched_[k];
        if (spelling.find(w) != std::string_view::npos) f |= 1u << (10 + k);
        if (w.size() == 2) {
            // For a watched string "ab", a spelling ending in a followed by one starting with b
            // makes step() mark the string seen.
            if (spelling.back() == w[0]) f |= 1u << k;
            if (spelling.front() == w[1]) f |= 1u << (5 + k);
        }
    }
    return f;
}

unsigned SpellingWatch::flagsOf(std::uint32_t cp) const {
    std::string spelling;
    encodeChar(TextEncoding::Gb18030, cp, spelling);
    return flagsOf(spelling);
}

void SpellingWatch::prepare() {
    if (flags_) return;
    auto made = std::make_shared<std::vector<std::uint16_t>>(0x10000);
    std::vector<std::uint16_t>& flags = *made;
    const std::uint32_t* spellings = gb18030BmpSpellings();
    for (std::uint32_t cp = 0; cp < 0x10000; ++cp) {
        const std::uint32_t s = spellings[cp];
        if (s == 0xFFFFFFFF) continue;  // a surrogate, never a character
        if (s < 0x80) {
            const char byte = static_cast<char>(s);
            flags[cp] = static_cast<std::uint16_t>(flagsOf(std::string_view(&byte, 1)));
        } else if (s <= 0xFFFF) {
            const char pair[2] = {static_cast<char>(s >> 8), static_cast<char>(s & 0xFF)};
            flags[cp] = static_cast<std::uint16_t>(flagsOf(std::string_view(pair, 2)));
        } else {
            // Four bytes, from their linear index, without going through the encoder.
            const std::uint32_t index = s & 0x7FFFFFFF;
            // With the top bit cleared, the index counts in mixed radix 10, 126, 10 from 81 30 81
            // 30: index 10 gives 81 30 82 30.
            const char four[4] = {static_cast<char>(0x81 + index / 12600),
                                  static_cast<char>(0x30 + index / 1260 % 10),
                                  static_cast<char>(0x81 + index / 10 % 126),
                                  static_cast<char>(0x30 + index % 10)};
            flags[cp] = static_cast<std::uint16_t>(flagsOf(std::string_view(four, 4)));
        }
    }
    flags_ = std::move(made);
}

}  // namespace tesmadil
