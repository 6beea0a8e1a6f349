#pragma once

#include <string>
#include <string_view>

namespace tesmadil {

// A file name as messages show it: a newline, a tab or any other control character (C0, DEL,
// and C1 written in UTF-8) becomes \n, \r, \t or \xNN, so that a name cannot start a line of
// its own or send the terminal a command. Every other byte stays as it is, a backslash
// included, as it is the path separator on Windows.
std::string escapedName(std::string_view name);

}  // namespace tesmadil
