/*
 * Puts the direction mark before the name's last dot, or gives a fixed name when the name is
 * empty.
 */
#include "core/files/ConvertedFileName.h"

namespace tesmadil {

std::string convertedFileName(std::string_view name, bool toTraditional) {
    if (name.empty()) return "转换结果.txt";
    const std::string_view mark = toTraditional ? "-繁体" : "-简体";
    const std::size_t dot = name.rfind('.');
    // With no dot the mark is appended, since substr(size) is empty.
    const std::size_t at = dot == std::string_view::npos ? name.size() : dot;
    std::string named(name.substr(0, at));
    named += mark;
    named += name.substr(at);
    return named;
}

}  // namespace tesmadil
