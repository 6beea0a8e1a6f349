#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/encoding/ByteEvidence.h"

namespace tesmadil {

// Whether some part of a text, anywhere in it, is plainly another encoding's text: a text read
// as GBK or Big5 may start in Chinese and go on in Korean, Japanese, an 8-bit alphabet or
// UTF-8, whose bytes are valid there too and would be rewritten as if they were Chinese.
// Looked at over the whole text as it is read, in blocks of a few kilobytes, each cut at a byte
// below 0x40 (no two-byte code's second byte) so that the next one starts at a character.
// A block's two-byte codes are counted by one table lookup each; only a block that those counts
// leave in doubt is looked at byte by byte (ByteEvidence::foreignBlock, and its valid UTF-8).
// Pieces may be cut anywhere.
class ForeignBlocks {
  public:
    void feed(std::string_view piece, bool last);
    // What the first such part looks like, once one is seen.
    std::optional<ForeignText> found() const { return found_; }

  private:
    void block(const unsigned char* p, std::size_t n);

    std::string carried_;  // a block that the last piece cut short
    std::optional<ForeignText> found_;
};

}  // namespace tesmadil
