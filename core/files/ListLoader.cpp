/*
 * Turns a file's bytes into list lines: loadListFromFile reads the whole file with readFileBytes,
 * then splitListLines cuts the bytes at each line end.
 */
#include "core/files/ListLoader.h"

#include "core/files/FileBytes.h"

namespace tesmadil {

std::vector<std::string> splitListLines(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const std::size_t end = bytes.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) {
            lines.emplace_back(bytes.substr(pos));
            break;
        }
        lines.emplace_back(bytes.substr(pos, end - pos));
        pos = end + 1;
        // CR LF counts as one end. A break as the last byte leaves pos at the size, so the loop
        // stops without adding an empty item.
        if (bytes[end] == '\r' && pos < bytes.size() && bytes[pos] == '\n') ++pos;
    }
    return lines;
}

std::vector<std::string> loadListFromFile(const std::filesystem::path& path) {
    return splitListLines(readFileBytes(path));
}

}  // namespace tesmadil
