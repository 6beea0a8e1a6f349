#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tesmadil {

// Which bytes and which pairs of adjacent bytes occur in a text, at any offset and without
// regard to character boundaries: what the presence test of ReplacePair asks of the source
// text, for searched strings of one or two bytes. The text may come in pieces.
class BytePresence {
  public:
    BytePresence() : pairs_(65536) {}

    void feed(std::string_view piece);

    // Whether `bytes` occurs in the text fed so far; nothing for strings longer than two bytes,
    // which this does not track. The empty string never occurs.
    std::optional<bool> contains(std::string_view bytes) const;

  private:
    // One byte per pair (first << 8 | second): plain stores, which a scan can issue back to
    // back, where setting bits would wait on each word it reads.
    std::vector<std::uint8_t> pairs_;
    int previous_ = -1;  // the last byte so far, which starts no pair yet
};

}  // namespace tesmadil
