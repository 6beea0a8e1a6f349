#pragma once

#include <string>
#include <string_view>

#include "core/encoding/TextCodec.h"

namespace tesmadil::cli {

// Converted text on its way to a Windows console, which shows bytes in its own code page
// (437, 850, 936...) and so is given UTF-16: the bytes of each write read in the output's
// encoding. A character cut at the end of a write waits for the next; a byte that is no
// character shows as U+FFFD; a byte-order mark at the start is no character to show.
class ConsoleText {
  public:
    explicit ConsoleText(TextEncoding encoding = TextEncoding::Utf8) : encoding_(encoding) {}
    std::u16string take(std::string_view bytes);

  private:
    TextEncoding encoding_;
    std::string carry_;
    bool started_ = false;
};

}  // namespace tesmadil::cli
