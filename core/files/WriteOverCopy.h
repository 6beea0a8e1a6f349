#pragma once

// Linux and the other POSIX systems only.

#include <filesystem>
#include <string>

#include "core/files/OutputTarget.h"

namespace tesmadil {

// The old text of a file about to be written over in place, kept until the write-over is done,
// so that a write-over cut off (the program killed, the power gone) leaves the old text to put
// back. The copy is ".NAME.tesmadil-old" beside the file, flushed with its folder before the
// first byte is written over; where the folder takes no new file, it is DEV-INODE in the
// user's state folder ($XDG_STATE_HOME/tesmadil, else ~/.local/state/tesmadil). It is removed
// once the new text is on the disk.
class WriteOverCopy {
  public:
    // Refuses (FileError naming `shown`) when a copy an earlier write-over left is there: the
    // message says where and how to put it back; a new write-over would lose it.
    static void refuseIfLeft(const OutputTarget& target, const struct stat& file,
                             const std::filesystem::path& shown);

    // Copies the bytes of `file` (open for reading, positioned anywhere). Throws FileError when
    // no copy can be made, before anything is written over.
    WriteOverCopy(const OutputTarget& target, int file, const struct stat& info,
                  const std::filesystem::path& shown);
    // A copy not removed stays: the write-over did not finish.
    ~WriteOverCopy();
    WriteOverCopy(const WriteOverCopy&) = delete;
    WriteOverCopy& operator=(const WriteOverCopy&) = delete;

    const std::string& path() const { return path_; }
    // The write-over is done and on the disk: the copy goes.
    void remove();

  private:
    std::string path_;
    int folder_ = -1;  // the copy's folder, open until remove()
    std::string name_;
};

}  // namespace tesmadil
