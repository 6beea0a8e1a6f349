#pragma once

#include <cstddef>
#include <cstdint>

namespace tesmadil {

// A text of known length that can be read at any place, by several threads at once: a file on a
// disk read with positioned reads, or a text in memory.
class PositionedSource {
  public:
    virtual ~PositionedSource() = default;

    virtual std::uint64_t length() const = 0;
    // Fills `buffer` with the `size` bytes at `offset`. Throws when they cannot be read, or when
    // the text has become shorter than length() said.
    virtual void readAt(std::uint64_t offset, char* buffer, std::size_t size) const = 0;
};

}  // namespace tesmadil
