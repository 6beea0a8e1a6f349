#pragma once

// Linux and the other POSIX systems only.

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "core/files/NativeFile.h"

namespace tesmadil {

// Where a file to be saved really is, found the way the kernel's protected_symlinks and
// protected_regular rules promise, and decided on what was opened rather than on names looked
// up again later: the folder is held open (O_PATH), each symbolic link on the last part is
// opened itself (O_NOFOLLOW) and judged by its own owner before it is read. In a sticky folder
// that everyone may write to (/tmp):
//  - a link is followed only when it belongs to the saving user or to the folder's owner, so
//    that a link another user planted cannot send the save to the saver's own files;
//  - a file or a pipe that is there is written only when it belongs to the saving user or to
//    the folder's owner.
// Root is held to the same rules, as the kernel holds it. Every part of the path is judged so,
// a link to a folder included (`-D /tmp/out` where another user made /tmp/out a link).
// Throws FileError naming `shownPath`.
class OutputTarget {
  public:
    OutputTarget(const std::filesystem::path& absolutePath, const std::filesystem::path& shownPath);

    int folder() const { return folder_.get(); }
    // The folder as a path, for messages and the signal handler's removals.
    const std::string& folderPath() const { return folderPath_; }
    const std::string& name() const { return name_; }
    std::string path() const { return folderPath_ + "/" + name_; }
    // What stands there now, none when the name is free (a dangling link gives its target).
    const std::optional<struct stat>& existing() const { return existing_; }
    // Whether two looks at a file saw the same one, unchanged: its identity, size, and the
    // times of its last change.
    static bool sameState(const struct stat& a, const struct stat& b);

  private:
    NativeFile folder_;
    std::string folderPath_, name_;
    std::optional<struct stat> existing_;
};

}  // namespace tesmadil
