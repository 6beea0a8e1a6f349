#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tesmadil {

// Which bytes and which pairs of adjacent bytes occur in a text, at any offset and without
// regard to character boundaries: what the presence test of ReplacePair asks of the source
// text, for searched strings of one or two bytes. The text may come in pieces.
class BytePresence {
  public:
    // Every byte and pair.
    BytePresence() : pairs_(65536) {}
    // Only these strings, the ones a conversion will ask about: a few searches in each piece
    // instead of a mark for every pair of it.
    explicit BytePresence(std::vector<std::string> watched);

    void feed(std::string_view piece);

    // Whether `bytes` occurs in the text fed so far; nothing for strings longer than two bytes,
    // which this does not track, or not watched. The empty string never occurs.
    std::optional<bool> contains(std::string_view bytes) const;

    // The watched strings (none when every pair is tracked), and a way to record one as seen
    // by a scan of the caller's own.
    const std::vector<std::string>& watched() const { return watched_; }
    void markSeen(std::size_t index) { seen_[index] = true; }

  private:
    // One byte per pair (first << 8 | second): plain stores, which a scan can issue back to
    // back, where setting bits would wait on each word it reads.
    std::vector<std::uint8_t> pairs_;
    int previous_ = -1;  // the last byte so far, which starts no pair yet
    bool watching_ = false;
    std::vector<std::string> watched_;
    std::vector<bool> seen_;
};

}  // namespace tesmadil
