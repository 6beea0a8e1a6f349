#pragma once

#include <string>
#include <string_view>

namespace tesmadil {

// The name a converted file is offered under: its own with "-繁体" (to traditional) or "-简体"
// before its last extension ("notes.txt" gives "notes-繁体.txt", "README" "README-繁体"), so
// that it never replaces the file it came from; "转换结果.txt" for a text that came from no
// file. UTF-8.
std::string convertedFileName(std::string_view name, bool toTraditional);

}  // namespace tesmadil
