/*
 * Writes an embedded resource, found by its name and type, to a file at the given path.
 */
#include "ui/res.h"

#include "core/FileBytes.h"
#include "data/EmbeddedResources.h"

void ExtractResToFile(std::string_view name, std::string_view type,
                      const std::filesystem::path& path) {
    tesmadil::writeFileBytes(path, tesmadil::embeddedResources().load(name, type));
}
