#pragma once

#include <cstdint>
#include <memory>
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

    // Makes the table, at the first character, so that an empty text costs nothing. A copy
    // shares the table made (it never changes) and starts with nothing seen.
    void prepare();
    SpellingWatch(const SpellingWatch& other) : watched_(other.watched_), flags_(other.flags_) {}
    SpellingWatch& operator=(const SpellingWatch&) = delete;
    // Moved whole, with what it has seen: a conversion's state moves as one value.
    SpellingWatch(SpellingWatch&&) noexcept = default;
    SpellingWatch& operator=(SpellingWatch&&) noexcept = default;
    void visit(std::uint32_t cp) { step(partOf(cp), previous_, seen_); }
    bool seen(std::size_t index) const { return (seen_ >> index & 1) != 0; }

    // The same for a walk that keeps the state in its own variables: the table (after
    // prepare()), a character's part, one step, and the state taken out and put back.
    const std::uint16_t* table() const { return flags_ ? flags_->data() : nullptr; }
    unsigned partOf(std::uint32_t cp) const { return cp < 0x10000 ? (*flags_)[cp] : flagsOf(cp); }
    static void step(unsigned part, unsigned& previous, unsigned& seen) {
        seen |= ((part >> 10) | (previous & (part >> 5))) & 0x1F;
        previous = part & 0x1F;
    }
    void takeState(unsigned& previous, unsigned& seen) const {
        previous = previous_;
        seen = seen_;
    }
    void putState(unsigned previous, unsigned seen) {
        previous_ = previous;
        seen_ = seen;
    }

  private:
    // Bits 0-4: the spelling ends with string k's first byte; 5-9: it starts with its second;
    // 10-14: string k lies within it.
    unsigned flagsOf(std::string_view spelling) const;
    unsigned flagsOf(std::uint32_t cp) const;

    std::vector<std::string> watched_;
    std::shared_ptr<const std::vector<std::uint16_t>> flags_;
    unsigned previous_ = 0, seen_ = 0;
};

}  // namespace tesmadil
