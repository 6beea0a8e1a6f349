#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Errors.h"

namespace tesmadil {

// The encodings a text may come in besides the window's GBK.
enum class TextEncoding { Gbk, Gb18030, Utf8 };

// A text that is not valid in the encoding it was said to be in; the message names the
// encoding and the offset of the first byte that is not.
class EncodingError : public Error {
  public:
    EncodingError(std::string_view encoding, std::uint64_t offset);
    std::uint64_t offset() const { return offset_; }

  private:
    std::uint64_t offset_;
};

// Re-encodes a text piece by piece between two encodings, exactly: every character has its
// counterpart (UTF-8 and GB18030 both cover all of Unicode), so nothing is replaced or lost.
// A sequence cut at the end of a piece waits for the next one.
class Transcoder {
  public:
    // From and to are iconv names ("UTF-8", "GB18030"); `name` is what errors call the input.
    Transcoder(const char* from, const char* to, std::string_view name);
    ~Transcoder();
    Transcoder(const Transcoder&) = delete;
    Transcoder& operator=(const Transcoder&) = delete;

    // Appends the re-encoded piece to `out`. Throws EncodingError at the first byte that is
    // not valid input, counted from the start of the whole text; with `last`, a sequence left
    // unfinished at the end is not valid either.
    void feed(std::string_view piece, bool last, std::string& out);

  private:
    void* descriptor_;
    std::string name_;
    std::string pending_;         // the start of a sequence the last piece cut off
    std::uint64_t consumed_ = 0;  // bytes of input before pending_
};

}  // namespace tesmadil
