#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// The little of the operating system's file interface that the converter reads and writes
// with: a descriptor on Linux, a HANDLE on Windows. One implementation per platform
// (NativeFilePosix.cpp, NativeFileWindows.cpp).
namespace tesmadil {

#ifdef _WIN32
using NativeHandle = void*;
#else
using NativeHandle = int;
#endif

// The system's error code of the last call that failed on this thread: errno, GetLastError().
int lastSystemError();
// The codes the program reports itself: a stream that is not open, a folder where a file
// should be, a file where a folder should be.
extern const int kErrorBadHandle;
extern const int kErrorIsDirectory;
extern const int kErrorNotDirectory;

// The system's description of an error code, in UTF-8 on Windows and in the locale's encoding
// elsewhere, trailing spaces and full stops removed.
std::string nativeReasonText(int errorNumber);
// Such a text as UTF-8: converted from the locale's encoding (GB18030 under zh_CN.GB18030, say),
// as it is where it cannot be.
std::string utf8FromNativeText(const std::string& text);

// A path from a name as the user typed it (the bytes on Linux, UTF-8 on Windows), and back.
std::filesystem::path pathFromArgument(const std::string& argument);
std::string argumentFromPath(const std::filesystem::path& path);

// Owns a handle and closes it on every path out of its scope.
class NativeFile {
  public:
    NativeFile();
    explicit NativeFile(NativeHandle handle) : handle_(handle) {}
    NativeFile(NativeFile&& other) noexcept;
    NativeFile& operator=(NativeFile&& other) noexcept;
    ~NativeFile();

    bool isOpen() const;
    NativeHandle get() const { return handle_; }
    void reset(NativeHandle handle);
    // Closes now and tells whether the close itself went wrong (late write errors show here):
    // true when it went well, else the error is in lastSystemError().
    bool close();

    // The file named, opened for reading, or a closed NativeFile with lastSystemError() set.
    static NativeFile openForReading(const std::filesystem::path& path);
    // A scratch file nobody else sees, gone when it is closed or the program ends.
    static NativeFile openScratch();

  private:
    NativeHandle handle_;
};

enum class StandardStream { Input, Output, Error };
// The handle of a standard stream, or a closed value when the program was started without it.
NativeHandle standardHandle(StandardStream stream);
bool isOpenHandle(NativeHandle handle);

// A file that can be read again from a place (a file on a disk) or only once (a pipe, a
// terminal, a device); a folder.
enum class FileKind { Seekable, Stream, Folder };
bool fileKind(NativeHandle handle, FileKind& kind);

// What tells a file on a disk from itself after a change: which file it is, its size and the
// times of its last changes. Two equal states: nobody wrote it in between.
struct FileState {
    std::uint64_t volume = 0, file = 0, size = 0;
    std::int64_t modified = 0, changed = 0;  // in the system's own units
    bool operator==(const FileState&) const = default;
};
bool fileState(NativeHandle handle, FileState& state);

// The reading position, and moving it; false with lastSystemError() set on failure.
bool currentOffset(NativeHandle handle, std::uint64_t& offset);
bool seekTo(NativeHandle handle, std::uint64_t offset);

// Reads what is there, up to `size` bytes: the count, 0 at the end, -1 on failure. The end of
// a pipe whose writer has gone is an end, not a failure.
std::ptrdiff_t readSome(NativeHandle handle, char* buffer, std::size_t size);
// The same at `offset` of a file on a disk, without using or moving a reading position that
// another thread may share (on Windows the handle's position moves, but no read depends on it).
std::ptrdiff_t readSomeAt(NativeHandle handle, std::uint64_t offset, char* buffer,
                          std::size_t size);

// Writes all bytes, going on after short writes; false with lastSystemError() set when the
// system refuses, also part-way.
bool writeAll(NativeHandle handle, std::string_view bytes);

}  // namespace tesmadil
