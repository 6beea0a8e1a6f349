#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tesmadil {

// Whole-file reads and writes with the program's failure texts:
//   "Cannot open file "%s". %s", "Cannot create file "%s". %s", "Stream write error",
// the first placeholder the file's full path, the second the system's reason without
// trailing spaces or full stops. All throw FileError.

// The file's bytes, or its first `maxBytes` bytes when it is longer. A read that yields fewer
// bytes than that is a failure.
std::string readFileBytes(const std::filesystem::path& path,
                          std::size_t maxBytes = static_cast<std::size_t>(-1));

// Creates the file anew (an existing one is truncated) and writes every byte.
void writeFileBytes(const std::filesystem::path& path, std::string_view bytes);

// Replaces the file as a whole: the bytes go to a temporary file beside it, which is renamed
// over the target only once every byte is written and flushed, so a failure leaves whatever
// stood there before untouched. A new file gets the usual permissions; a replaced file keeps
// its own.
void replaceFileBytes(const std::filesystem::path& path, std::string_view bytes);

// Closes the descriptor it holds on every path out of its scope.
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return fd_; }
    void reset(int fd);
    // Closes now and tells whether the close itself went wrong (late write errors show here).
    int release();

  private:
    int fd_;
};

// Writes all bytes, going on after short writes; false with errno set when the system
// refuses, also part-way.
bool writeAll(int fd, std::string_view bytes);

// A file being replaced as a whole, written piece by piece: the pieces go to a temporary file
// beside it, which commit() renames over the target once all is written and flushed. A
// replacement that is not committed leaves the target as it was and removes its temporary
// file.
class FileReplacement {
  public:
    explicit FileReplacement(const std::filesystem::path& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    void write(std::string_view bytes);
    void commit();

  private:
    std::filesystem::path path_, target_;
    std::string temporary_;
    int fd_ = -1;
    unsigned mode_ = 0;
};

// The texts of the messages above, for callers that report the same situations themselves.
std::string fullPathText(const std::filesystem::path& path);
std::string systemReasonText(int errorNumber);
std::string fileErrorText(std::string_view what, const std::filesystem::path& path,
                          int errorNumber);

}  // namespace tesmadil
