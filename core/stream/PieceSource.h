#pragma once

#include <cstdint>
#include <string_view>

namespace tesmadil {

// A text read in pieces, from its start; and, where StreamDriver needs it, again from a place.
class PieceSource {
  public:
    virtual ~PieceSource() = default;

    // The next piece, which lives until the next call; false when it is the text's last (which
    // may be empty).
    virtual bool read(std::string_view& piece) = 0;
    // Whether a new reading can start anywhere in the text (a file on a disk, a text in memory).
    virtual bool rereadable() const = 0;
    // Keeps what comes from here on, after `before` (the bytes just read that the next reading
    // needs first), so that a source that is not rereadable can be read again from there.
    virtual void keepFrom(std::string_view before) = 0;
    // A new reading, from byte `offset` of the text on (for a kept source, no sooner than where
    // keepFrom() was called).
    virtual void rewind(std::uint64_t offset) = 0;
};

}  // namespace tesmadil
