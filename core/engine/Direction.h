#pragma once

namespace tesmadil {

// JTF: simplified to traditional; FTJ: traditional to simplified.
enum class Direction { JTF, FTJ };

}  // namespace tesmadil
