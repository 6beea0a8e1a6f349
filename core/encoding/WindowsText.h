#pragma once

#include <string>
#include <string_view>

// Windows speaks UTF-16 in its file names, arguments, messages and consoles; the program keeps
// UTF-8 strings and turns them at those edges. Windows only.
namespace tesmadil::windows {

std::wstring wideFromUtf8(std::string_view utf8);
// An unpaired surrogate (a file name may hold one) becomes U+FFFD.
std::string utf8FromWide(std::wstring_view wide);

}  // namespace tesmadil::windows
