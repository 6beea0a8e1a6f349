#pragma once

#include "core/files/ResourceTable.h"

namespace tesmadil {

// The resources built into the program from the files in data/: the dictionary lists
// "Jdic" and "Fdic" of type "txt", the window's banner "Banner" (jpeg) and its icon
// "MainIcon" (png).
const ResourceTable& embeddedResources();

}  // namespace tesmadil
