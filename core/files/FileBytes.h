#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/Errors.h"
#include "core/files/NativeFile.h"

namespace tesmadil {

// Whole-file reads and writes with the program's failure texts:
//   "Cannot open file "%s". %s", "Cannot create file "%s". %s", "Cannot write file "%s". %s",
// the first placeholder the file's full path, the second the system's reason without
// trailing spaces or full stops. All throw FileError.

// The bytes of a regular file, or its first `maxBytes` bytes when it is longer. A read that
// yields fewer bytes than that is a failure. Anything that is not a regular file (a pipe, a
// device) is refused without waiting on it: opening a pipe would wait for a writer.
std::string readFileBytes(const std::filesystem::path& path,
                          std::size_t maxBytes = static_cast<std::size_t>(-1));

// Puts the program's own file in place: the bytes go to a temporary file in the same folder,
// renamed over the target, so that another copy of the program reading it meanwhile sees the
// old file or the new one, never a part of either.
void installFileBytes(const std::filesystem::path& path, std::string_view bytes);

// Saves the bytes over a user's file, as FileReplacement does, a window's way: a pipe with no
// reader is refused at once, and a failed write says the old file is kept, where one was.
void replaceFileBytes(const std::filesystem::path& path, std::string_view bytes);

// A file being written as a whole, piece by piece. It succeeds wherever creating or
// truncating the file and writing it would, and keeps what the file is: its inode, owner,
// group, mode and other hard links, and a symbolic link keeps pointing where it did (a
// dangling one gets its target created). Until commit() the old content stays untouched, and
// a replacement that is not committed leaves it as it was:
//  - a new file, or the saving user's own file that only this name holds, is written to a
//    temporary file beside it and renamed over it, then the folder is flushed;
//  - any other regular file (more links, another owner, a folder we may not write) is written
//    over in place at commit(), once its new size is reserved on the disk, so that a full disk
//    or a size limit is found before the old bytes are touched;
//  - a device, a pipe or a terminal is written to directly.
// On Linux the file is found as OutputTarget says (no link or file of another user in a shared
// sticky folder), a write-over holds a lock on the file from the constructor on and keeps a
// copy of the old text until it is done (WriteOverCopy), and commit() refuses a file that
// another program changed since the constructor looked at it.
// On Windows the temporary file is moved over the target with MoveFileExW, keeping its
// attributes and creation time; one that more names share is written over in place.
class FileReplacement {
  public:
    // `waitForReader` false: a named pipe that nothing reads from is refused ("No program is
    // reading from the pipe") at once, instead of waiting for a reader, as a window must.
    explicit FileReplacement(const std::filesystem::path& path, bool waitForReader = true);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void write(std::string_view bytes);
    void commit();
    // Whether nothing written is left unless committed: false only for a device, a pipe or a
    // terminal, which see every byte as it is written.
    bool undoable() const;

  private:
    // What the platform needs to keep meanwhile (FileBytesPosix.cpp, FileBytesWindows.cpp).
    struct State;
    std::unique_ptr<State> state_;
};

// Removes every temporary file a FileReplacement has open at this moment. Safe to call from a
// signal handler, so that an interrupted program leaves no partial file behind.
void removeTemporaryFiles() noexcept;

// The texts of the messages above, for callers that report the same situations themselves.
// Paths are written as GB18030, which holds every character a file name may have, with their
// control characters escaped (escapedName).
std::string fullPathText(const std::filesystem::path& path);
std::string systemReasonText(int errorNumber);
std::string fileErrorText(std::string_view what, const std::filesystem::path& path,
                          int errorNumber);
// A FileError with that text and its parts.
FileError fileError(std::string_view what, const std::filesystem::path& path, int errorNumber);
// A write that failed: "Cannot write file "%s". %s" (a bare "Stream write error" told the user
// neither which file nor why).
FileError writeError(const std::filesystem::path& path, int errorNumber);
// A pipe or a device where a file was to be read.
FileError notRegularFileError(const std::filesystem::path& path);

// For the platforms' readFileBytes: the `expected` bytes of an open file, from where it stands;
// a read that gives fewer is a failure.
std::string readExpectedBytes(NativeHandle file, std::size_t expected,
                              const std::filesystem::path& path);

}  // namespace tesmadil
