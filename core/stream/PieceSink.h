#pragma once

#include <string_view>

namespace tesmadil {

// Where StreamDriver writes a converted text, piece by piece.
class PieceSink {
  public:
    virtual ~PieceSink() = default;

    // Called before the first write, as late as the driver can: nothing need be made (no file,
    // not even a temporary one) before a text has proved valid. It may be called more than once.
    virtual void open() = 0;
    // Once open: whether what is written can still be taken back (a file replaced at the end),
    // so that a text may go out before it is known valid.
    virtual bool undoable() const = 0;
    virtual void write(std::string_view bytes) = 0;
};

}  // namespace tesmadil
