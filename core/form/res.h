#pragma once

#include <filesystem>
#include <string_view>

// Writes the program's resource `name` of type `type` to the file `path`, replacing whatever
// stood there. Throws "Resource %s not found" and the file failures of tesmadil::FileError.
void ExtractResToFile(std::string_view name, std::string_view type,
                      const std::filesystem::path& path);
