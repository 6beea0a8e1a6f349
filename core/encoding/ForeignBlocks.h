#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/encoding/ByteEvidence.h"

namespace tesmadil {

// Whether some part of a text, anywhere in it, is plainly another encoding's text: a text read
// as GBK or Big5 may start in Chinese and go on in Korean, Japanese, an 8-bit alphabet or
// UTF-8, whose bytes are valid there too and would be rewritten as if they were Chinese.
// Looked at over the whole text as it is read, in blocks of a few kilobytes, each looked at
// alone by its bytes (ByteEvidence::foreignBlock), and in runs of valid UTF-8 beyond ASCII.
// A block ends at a byte below 0x40 (no two-byte code's second byte), so that the next one
// starts at a character; pieces may be cut anywhere.
class ForeignBlocks {
  public:
    void feed(std::string_view piece, bool last);
    // What the first such part looks like, once one is seen.
    std::optional<ForeignText> found() const { return found_; }

  private:
    void endBlock();
    void countUtf8(const unsigned char* p, std::size_t n);

    ByteEvidence block_;
    std::uint64_t blockBytes_ = 0;
    // UTF-8: continuation bytes still wanted, and the characters beyond ASCII that were valid
    // since the last byte that was not.
    int wanted_ = 0;
    std::uint64_t validRun_ = 0;
    std::optional<ForeignText> found_;
};

}  // namespace tesmadil
