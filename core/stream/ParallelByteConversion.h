#pragma once

#include <cstddef>
#include <optional>

#include "core/encoding/TextCodec.h"
#include "core/engine/ExpansionCache.h"
#include "core/stream/PieceSink.h"
#include "core/stream/PositionedSource.h"

namespace tesmadil {

// A large GBK text converted byte for byte on several threads, giving the same bytes as one
// thread does. Which of the table's asked strings the text holds decides every character's
// form, so a first reading learns that, each thread scanning its own pieces (a string cut
// between two pieces is seen by the first, which reads one byte into the next), and stops once
// every string is seen. Where each piece's first character starts is learned with it: a lead
// byte takes the next byte, whatever it is, so only the parity of the run of lead-range bytes
// before a cut says whether it falls inside a character; the few kilobytes before a cut nearly
// always hold a byte that ends a character, and only a piece whose end they do not place is
// read whole. The second reading converts the pieces on the threads and writes them in order,
// a few pieces ahead at most, so memory stays bounded by the pieces in flight.
class ParallelByteConversion {
  public:
    // Whether a text in `input` going out in `output` (nothing: the same) can go this way: GBK
    // byte for byte, with a table whose asked strings are tracked and none longer than two bytes.
    static bool suits(const ExpansionCache& tables, TextEncoding input,
                      std::optional<TextEncoding> output);

    // `threads` converting threads (1 or more) besides the caller's, which writes; pieces of
    // `pieceBytes` (at least 1).
    ParallelByteConversion(const ExpansionCache& tables, unsigned threads, std::size_t pieceBytes);

    // Converts the whole text into `sink`, opened once the first reading is done. False when
    // the table's forms for what the text holds cannot be had (nothing is written then, the sink
    // is not opened): the text goes another way. Failures of the source or the sink are thrown
    // again here, on the caller's thread, once every thread has stopped.
    bool run(const PositionedSource& source, PieceSink& sink);

  private:
    const ExpansionCache& tables_;
    unsigned threads_;
    std::size_t pieceBytes_;
};

}  // namespace tesmadil
