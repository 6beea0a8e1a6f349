#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tesmadil {

// One list item per line, in order. A line ends at CR LF, a lone CR or a lone LF (LF then CR
// is two line ends); a break at the very end adds no empty item; empty lines inside are
// empty items; the first NUL ends the text. Nothing is trimmed or re-encoded.
std::vector<std::string> splitListLines(std::string_view bytes);

// The lines of a whole file. Throws FileError when the file cannot be opened or is read short;
// the caller's list stays as it was then.
std::vector<std::string> loadListFromFile(const std::filesystem::path& path);

}  // namespace tesmadil
