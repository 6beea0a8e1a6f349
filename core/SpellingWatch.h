#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tesmadil {

// Whether a few strings of one or two bytes occur in a text's GB18030 spelling, at any offset,
// for a text read as code points one at a time: the presence test of a text that is not GBK,
// without writing its spelling out. Each character's part is looked up by code point: whether
// a string lies within its spelling, and whether its last or first byte could begin or end one
// across the boundary with its neighbour.
class SpellingWatch {
  public:
    static constexpr std::size_t kMostWatched = 5;
    // Whether these strings can be watched so: at most kMostWatched, of one or two bytes.
    static bool suits(const std::vector<std::string>& watched);

    explicit SpellingWatch(std::vector<std::string> watched) : watched_(std::move(watched)) {}

    // Makes the table, at the first character, so that an empty text costs nothing.
    void prepare();
    void visit(std::uint32_t cp) {
        const unsigned f = cp < 0x10000 ? flags_[cp] : flagsOf(cp);
        seen_ |= ((f >> 10) | (previous_ & (f >> 5))) & 0x1F;
        previous_ = f & 0x1F;
    }
    bool seen(std::size_t index) const { return (seen_ >> index & 1) != 0; }

  private:
    // Bits 0-4: the spelling ends with string k's first byte; 5-9: it starts with its second;
    // 10-14: string k lies within it.
    unsigned flagsOf(std::string_view spelling) const;
    unsigned flagsOf(std::uint32_t cp) const;

    std::vector<std::string> watched_;
    std::vector<std::uint16_t> flags_;
    unsigned previous_ = 0, seen_ = 0;
};

}  // namespace tesmadil
