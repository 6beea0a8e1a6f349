#pragma once

#include <string>
#include <string_view>

// The window's GBK byte strings at the edge of Windows' wide API: what a box shows and what
// it holds. A character outside GBK is held as its four GB18030 bytes, as the Qt window holds
// it; a byte that starts no character shows as U+FFFD.
std::wstring wideFromGbk(std::string_view gbk);
std::string gbkFromWide(std::wstring_view text);
