#pragma once

#include <string>
#include <string_view>

namespace tesmadil::gbk {

// Conversions between GBK and UTF-8, the encoding of file names, system messages and
// terminals on Linux. They serve messages only: the texts being converted are never re-encoded.
// A byte that starts no character, or a character without a counterpart in the target
// encoding, becomes "?", so a message always comes out, if lossy.
std::string fromUtf8(std::string_view utf8);
std::string toUtf8(std::string_view gbk);

// The same for GB18030, which holds every character: messages that name files use it, so a
// name outside GBK still reads right in the window.
std::string gb18030FromUtf8(std::string_view utf8);
std::string gb18030ToUtf8(std::string_view gb18030);

}  // namespace tesmadil::gbk
