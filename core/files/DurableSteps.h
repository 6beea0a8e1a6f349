#pragma once

#include <filesystem>

namespace tesmadil {

// The steps that make a save last through a crash, as the file layer takes them: the new bytes
// flushed to the disk before the new name points at them, and the folder flushed after. A
// test watches their order through this; nothing watches otherwise, and a step costs a test of
// one pointer.
enum class DurableStep {
    SpaceReserved,  // the whole new size, before a file is written over in place
    CopyKept,       // the old text beside it, on the disk, before the first byte is written over
    FileFlushed,    // a file's bytes, on the disk
    Renamed,        // the new file under the target's name
    FolderFlushed,  // the folder, with the name in it
};

using DurableStepWatcher = void (*)(DurableStep step, const std::filesystem::path& path);

// Null: none.
void watchDurableSteps(DurableStepWatcher watcher) noexcept;
void noteDurableStep(DurableStep step, const std::filesystem::path& path) noexcept;

}  // namespace tesmadil
