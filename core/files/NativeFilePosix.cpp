/*
 * Implements NativeFile.h on POSIX with file descriptors, where -1 marks a closed handle.
 * NativeFile owns one descriptor and closes it in reset, close and its destructor. A move hands
 * the descriptor over and sets the source to -1. The free functions wrap fstat, lseek, read, pread
 * and write, and report failure through errno, which lastSystemError returns. Reads and writes
 * start again when a signal interrupts them (EINTR).
 */
#include "core/files/NativeFile.h"

#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace tesmadil {

const int kErrorBadHandle = EBADF;
const int kErrorIsDirectory = EISDIR;
const int kErrorNotDirectory = ENOTDIR;

int lastSystemError() {
    return errno;
}

std::string utf8FromNativeText(const std::string& text) {
    // When the locale's codeset is UTF-8 or ANSI_X3.4-1968, or is unknown, the text is returned
    // unchanged without opening a converter.
    const char* codeset = ::nl_langinfo(CODESET);
    if (codeset == nullptr || std::strcmp(codeset, "UTF-8") == 0 ||
        std::strcmp(codeset, "ANSI_X3.4-1968") == 0)
        return text;
    const iconv_t cd = ::iconv_open("UTF-8", codeset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    // The buffer holds four bytes per input byte plus four, so 10 input bytes get 44. The unused
    // tail, outLeft, is cut off after the conversion.
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    char* o = out.data();
    std::size_t inLeft = text.size(), outLeft = out.size();
    const bool done = ::iconv(cd, &in, &inLeft, &o, &outLeft) != static_cast<std::size_t>(-1);
    ::iconv_close(cd);
    // If the conversion fails or stops early, the original bytes are returned instead of half a
    // text.
    if (!done || inLeft != 0) return text;
    out.resize(out.size() - outLeft);
    return out;
}

std::string nativeReasonText(int errorNumber) {
    std::string reason = std::strerror(errorNumber);
    // Strips trailing spaces and full stops, so "Bad name. " becomes "Bad name".
    while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

std::filesystem::path pathFromArgument(const std::string& argument) {
    // On POSIX a path is just the argument's bytes, so both directions pass them through
    // unchanged.
    return std::filesystem::path(argument);
}

std::string argumentFromPath(const std::filesystem::path& path) {
    return path.native();
}

NativeFile::NativeFile() : handle_(-1) {}

NativeFile::NativeFile(NativeFile&& other) noexcept : handle_(other.handle_) {
    other.handle_ = -1;
}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
    if (this != &other) {
        // reset closes any descriptor this object held before it takes the other's. The self-check
        // keeps a self-move from closing its own descriptor.
        reset(other.handle_);
        other.handle_ = -1;
    }
    return *this;
}

NativeFile::~NativeFile() {
    if (handle_ >= 0) ::close(handle_);
}

bool NativeFile::isOpen() const {
    return handle_ >= 0;
}

void NativeFile::reset(NativeHandle handle) {
    if (handle_ >= 0) ::close(handle_);
    handle_ = handle;
}

bool NativeFile::close() {
    // The handle becomes -1 whether or not close succeeds, so the destructor will not close it
    // again.
    const int rc = ::close(handle_);
    handle_ = -1;
    return rc == 0;
}

NativeFile NativeFile::openForReading(const std::filesystem::path& path) {
    // O_CLOEXEC keeps the descriptor out of child processes, and O_NOCTTY stops a terminal from
    // becoming the controlling terminal. A failed open yields -1, which is a closed NativeFile,
    // with errno set.
    return NativeFile(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
}

NativeFile NativeFile::openScratch() {
    const char* folder = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkostemp replaces XXXXXX with a unique suffix
    // and creates the file exclusively.
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/tesmadil-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    // Unlinking right after creation leaves the file reachable only through this descriptor, so it
    // disappears when the descriptor is closed.
    if (fd >= 0) ::unlink(name.c_str());
    return NativeFile(fd);
}

NativeHandle standardHandle(StandardStream stream) {
    switch (stream) {
    case StandardStream::Input:
        return STDIN_FILENO;
    case StandardStream::Output:
        return STDOUT_FILENO;
    case StandardStream::Error:
        return STDERR_FILENO;
    }
    return -1;
}

bool isOpenHandle(NativeHandle handle) {
    return handle >= 0;
}

bool fileKind(NativeHandle handle, FileKind& kind) {
    struct stat info {};
    if (::fstat(handle, &info) != 0) return false;
    // Only regular files count as Seekable; pipes, terminals, sockets and devices are all Stream.
    kind = S_ISDIR(info.st_mode)   ? FileKind::Folder
           : S_ISREG(info.st_mode) ? FileKind::Seekable
                                   : FileKind::Stream;
    return true;
}

bool fileState(NativeHandle handle, FileState& state) {
    struct stat info {};
    if (::fstat(handle, &info) != 0) return false;
    state.volume = static_cast<std::uint64_t>(info.st_dev);
    state.file = static_cast<std::uint64_t>(info.st_ino);
    state.size = static_cast<std::uint64_t>(info.st_size);
    // Seconds and nanoseconds are joined into one nanosecond count: 2 s and 5 ns give 2000000005.
    state.modified = std::int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
    state.changed = std::int64_t{info.st_ctim.tv_sec} * 1000000000 + info.st_ctim.tv_nsec;
    return true;
}

bool currentOffset(NativeHandle handle, std::uint64_t& offset) {
    const off_t at = ::lseek(handle, 0, SEEK_CUR);
    if (at < 0) return false;
    offset = static_cast<std::uint64_t>(at);
    return true;
}

bool seekTo(NativeHandle handle, std::uint64_t offset) {
    return ::lseek(handle, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

std::ptrdiff_t readSome(NativeHandle handle, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t n = ::read(handle, buffer, size);
        // Retries only on EINTR. Any other error returns -1 with errno still set, and 0 means end
        // of file.
        if (n >= 0 || errno != EINTR) return n;
    }
}

std::ptrdiff_t readSomeAt(NativeHandle handle, std::uint64_t offset, char* buffer,
                          std::size_t size) {
    for (;;) {
        // pread reads at the given offset without using or moving the descriptor's position.
        const ssize_t n = ::pread(handle, buffer, size, static_cast<off_t>(offset));
        if (n >= 0 || errno != EINTR) return n;
    }
}

bool writeAll(NativeHandle handle, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(handle, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            // A write that accepts nothing is reported as a full disk, so the caller gets an error
            // code instead of the loop spinning.
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace tesmadil
