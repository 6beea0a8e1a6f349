#include "core/form/res.h"

#include "core/files/FileBytes.h"
#include "data/EmbeddedResources.h"

void ExtractResToFile(std::string_view name, std::string_view type,
                      const std::filesystem::path& path) {
    // Other copies of the program may be reading the file at this moment: it is replaced as a
    // whole, never rewritten where it stands.
    tesmadil::installFileBytes(path, tesmadil::embeddedResources().load(name, type));
}
