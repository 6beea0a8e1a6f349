#include "core/files/FileBytes.h"

// Linux and the other POSIX systems.

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

#include "core/files/DurableSteps.h"
#include "core/files/TemporaryRegistry.h"


namespace fs = std::filesystem;

namespace tesmadil {
namespace {

[[noreturn]] void throwFileError(std::string_view what, const fs::path& path, int errorNumber) {
    throw fileError(what, path, errorNumber);
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Short, fixed-length temporary names: a target whose own name is near the limit still gets
// one, and a reader of the folder can tell what they are.
constexpr const char* kTemporaryName = ".tesmadil-XXXXXX";

// Blocks the signals that end the program for a scope, so that they land once it is over: while
// a file is written over in place, and between making a temporary file and registering it.
class TerminationSignalsBlocked {
  public:
    TerminationSignalsBlocked() {
        sigset_t set;
        sigemptyset(&set);
        for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT})
            sigaddset(&set, signal);
        ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~TerminationSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    TerminationSignalsBlocked(const TerminationSignalsBlocked&) = delete;
    TerminationSignalsBlocked& operator=(const TerminationSignalsBlocked&) = delete;

  private:
    sigset_t previous_;
};

TemporaryRegistry<char, PATH_MAX> temporaries;

int registerTemporary(const std::string& path) {
    return temporaries.add(path);
}

void unregisterTemporary(int& slot) {
    temporaries.remove(slot);
}

// The file a path names once every symbolic link on its last part is followed; a dangling
// link gives the path where its target would be.
fs::path followLinks(fs::path path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::vector<char> buffer(static_cast<std::size_t>(std::max<off_t>(info.st_size, 255)) + 1);
        const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (n < 0) return path;
        const fs::path link(std::string(buffer.data(), static_cast<std::size_t>(n)));
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    errno = ELOOP;
    throw std::system_error(ELOOP, std::generic_category());
}

// Flushes a folder, so that a name just renamed into it survives a crash. Not every file
// system can flush a folder; that is no failure of the save.
void flushFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    if (::fsync(fd) == 0) noteDurableStep(DurableStep::FolderFlushed, folder);
    ::close(fd);
}

// A file's bytes on the disk.
bool flushFile(int fd, const fs::path& path) {
    if (::fsync(fd) != 0) return false;
    noteDurableStep(DurableStep::FileFlushed, path);
    return true;
}

}  // namespace

std::string readFileBytes(const fs::path& path, std::size_t maxBytes) {
    NativeFile file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) throwFileError("Cannot open file", path, errno);

    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throwFileError("Cannot open file", path, errno);
    if (S_ISDIR(info.st_mode)) throwFileError("Cannot open file", path, EISDIR);
    if (!S_ISREG(info.st_mode)) throw notRegularFileError(path);
    // Up to the size the file had when opened.
    return readExpectedBytes(file.get(), std::min(static_cast<std::size_t>(info.st_size), maxBytes),
                             path);
}

void installFileBytes(const fs::path& path, std::string_view bytes) {
    std::string temporary = (path.parent_path() / kTemporaryName).string();
    NativeFile file;
    int slot = -1;
    {
        const TerminationSignalsBlocked registering;
        file.reset(::mkostemp(temporary.data(), O_CLOEXEC));
        if (file.get() >= 0) slot = registerTemporary(temporary);
    }
    if (file.get() < 0) {
        // No file can be made beside it; writing the file itself may still work.
        NativeFile direct(
            ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666));
        if (direct.get() < 0) throwFileError("Cannot create file", path, errno);
        if (!writeAll(direct.get(), bytes) || !direct.close())
            throw writeError(path, errno);
        return;
    }
    const bool written = writeAll(file.get(), bytes) &&
                         ::fchmod(file.get(), newFileMode()) == 0 && file.close();
    const int writeFailure = errno;
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = written ? errno : writeFailure;
        ::unlink(temporary.c_str());
        unregisterTemporary(slot);
        if (!written) throw writeError(path, error);
        throwFileError("Cannot create file", path, error);
    }
    unregisterTemporary(slot);
}

// A new file or a single-link own file: written beside it and renamed over it. Other regular
// files: spooled, then written over in place. Devices and pipes: written to directly.
struct FileReplacement::State {
    enum class Method { Rename, InPlace, Direct };

    State(const fs::path& path, bool waitForReader);
    ~State();
    void openDirect(const fs::path& path);
    bool openTemporaryBeside(const struct stat* existing);
    void checkSizeLimit(std::uint64_t size);
    [[noreturn]] void failWrite(int errorNumber) const;
    void write(std::string_view bytes);
    void commit();
    void commitInPlace();

    fs::path path_, target_;
    Method method_ = Method::Rename;
    std::string temporary_;
    int temporarySlot_ = -1;
    int fd_ = -1;
    NativeFile spool_;
    unsigned mode_ = 0;
    bool regular_ = true;
    bool created_ = false;
    std::uint64_t size_ = 0, sizeLimit_ = UINT64_MAX;
    bool waitForReader_ = true;
};

FileReplacement::FileReplacement(const fs::path& path, bool waitForReader)
    : state_(std::make_unique<State>(path, waitForReader)) {}
FileReplacement::~FileReplacement() = default;
void FileReplacement::write(std::string_view bytes) {
    state_->write(bytes);
}
void FileReplacement::commit() {
    state_->commit();
}
bool FileReplacement::undoable() const {
    // A new file written where it stands is removed again unless committed.
    return state_->method_ != State::Method::Direct || state_->created_;
}

// A device, a pipe, a terminal, a stream by its system name: what is written goes straight to
// it, as it is, never replaced by a file. One that already stands there is written, not made.
void FileReplacement::State::openDirect(const fs::path& path) {
    regular_ = false;
    method_ = Method::Direct;
    struct stat info {};
    if (!waitForReader_ && ::stat(target_.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
        // A pipe nobody reads would hold the open until someone does.
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0 && errno == ENXIO) {
            const std::string reason = "No program is reading from the pipe";
            throw FileError("Cannot write file \"" + fullPathText(path) + "\". " + reason,
                            "Cannot write file", argumentFromPath(path), reason);
        }
        if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    } else {
        fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    }
    if (fd_ < 0) throwFileError("Cannot write file", path, errno);
}

FileReplacement::State::State(const fs::path& path, bool waitForReader)
    : path_(path), waitForReader_(waitForReader) {
    std::error_code ec;
    target_ = fs::absolute(path, ec);
    if (ec) throwFileError("Cannot create file", path, ec.value());
    const std::string& full = target_.native();
    struct stat followed {};
    const bool standardStream = full == "/dev/stdout" || full == "/dev/stderr" ||
                                full.rfind("/dev/fd/", 0) == 0 ||
                                full.rfind("/proc/self/fd/", 0) == 0;
    if (standardStream || (::stat(target_.c_str(), &followed) == 0 &&
                           !S_ISREG(followed.st_mode) && !S_ISDIR(followed.st_mode))) {
        // A stream by its system name (/dev/stdout, /proc/self/fd/1), a device, a pipe.
        openDirect(path);
        return;
    }
    try {
        target_ = followLinks(target_);
    } catch (const std::system_error& error) {
        throwFileError("Cannot create file", path, error.code().value());
    }
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        sizeLimit_ = limit.rlim_cur;

    struct stat info {};
    if (::stat(target_.c_str(), &info) != 0) {
        if (errno != ENOENT) throwFileError("Cannot create file", path, errno);
        mode_ = newFileMode();
        if (openTemporaryBeside(nullptr)) return;
        // No temporary file can be made beside it; the new file itself is written, and removed
        // again if that fails, since nothing stood there before.
        {
            const TerminationSignalsBlocked registering;
            fd_ = ::open(target_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd_ >= 0) temporarySlot_ = registerTemporary(target_.string());
        }
        if (fd_ < 0) throwFileError("Cannot create file", path, errno);
        created_ = true;
        method_ = Method::Direct;
        return;
    }
    if (S_ISDIR(info.st_mode)) throwFileError("Cannot create file", path, EISDIR);
    if (!S_ISREG(info.st_mode)) {
        sizeLimit_ = UINT64_MAX;
        openDirect(path);
        return;
    }
    mode_ = info.st_mode & 07777;
    // A rename gives the name a new file: right only for the saving user's own file that no
    // other name shares, and only when the new one can have the old one's group. Anyone else's
    // file (root saving a user's file included) keeps its inode and owner by being written over.
    if (info.st_nlink == 1 && info.st_uid == ::geteuid() && openTemporaryBeside(&info)) return;
    // A file that is there and may not be written is not one that cannot be created.
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throwFileError("Cannot write file", path, errno);
    spool_ = NativeFile::openScratch();
    if (!spool_.isOpen()) {
        const int error = errno;
        throw FileError("Cannot create a temporary file. " + systemReasonText(error),
                        "Cannot create a temporary file", "", nativeReasonText(error));
    }
    method_ = Method::InPlace;
}

bool FileReplacement::State::openTemporaryBeside(const struct stat* existing) {
    std::string name = (target_.parent_path() / kTemporaryName).string();
    int fd = -1, slot = -1;
    {
        const TerminationSignalsBlocked registering;
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0) return false;
        slot = registerTemporary(name);
    }
    if (existing != nullptr) {
        struct stat made {};
        const bool owned =
            ::fstat(fd, &made) == 0 &&
            ((made.st_uid == existing->st_uid && made.st_gid == existing->st_gid) ||
             ::fchown(fd, existing->st_uid, existing->st_gid) == 0);
        if (!owned) {
            ::close(fd);
            ::unlink(name.c_str());
            int released = slot;
            unregisterTemporary(released);
            return false;
        }
    }
    fd_ = fd;
    temporary_ = std::move(name);
    temporarySlot_ = slot;
    method_ = Method::Rename;
    return true;
}

FileReplacement::State::~State() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    if (created_) ::unlink(target_.c_str());
    unregisterTemporary(temporarySlot_);
}

void FileReplacement::State::failWrite(int errorNumber) const {
    throw writeError(path_, errorNumber);
}

void FileReplacement::State::checkSizeLimit(std::uint64_t size) {
    // Past the limit the system would stop the program; a save that cannot fit is refused.
    if (size > sizeLimit_) failWrite(EFBIG);
}

void FileReplacement::State::write(std::string_view bytes) {
    if (regular_) checkSizeLimit(size_ + bytes.size());
    const int to = method_ == Method::InPlace ? spool_.get() : fd_;
    if (to < 0 || !writeAll(to, bytes)) failWrite(errno);
    size_ += bytes.size();
}

void FileReplacement::State::commit() {
    switch (method_) {
    case Method::Rename: {
        const bool flushed =
            ::fchmod(fd_, static_cast<mode_t>(mode_)) == 0 && flushFile(fd_, temporary_);
        const int error = errno;
        const int closed = ::close(fd_);
        fd_ = -1;
        if (!flushed || closed != 0) failWrite(flushed ? errno : error);
        if (::rename(temporary_.c_str(), target_.c_str()) != 0)
            throwFileError("Cannot create file", path_, errno);
        noteDurableStep(DurableStep::Renamed, target_);
        temporary_.clear();
        unregisterTemporary(temporarySlot_);
        flushFolder(target_.parent_path());
        return;
    }
    case Method::Direct: {
        const bool flushed = !regular_ || flushFile(fd_, target_);
        const int error = errno;
        const int closed = ::close(fd_);
        fd_ = -1;
        if (!flushed || closed != 0) failWrite(flushed ? errno : error);
        created_ = false;
        unregisterTemporary(temporarySlot_);
        if (regular_) flushFolder(target_.parent_path());
        return;
    }
    case Method::InPlace:
        commitInPlace();
        return;
    }
}

void FileReplacement::State::commitInPlace() {
    // Room for the whole new text first: a full disk shows here, with the old bytes untouched.
    struct stat info {};
    if (::fstat(fd_, &info) != 0) failWrite(errno);
    const auto size = static_cast<off_t>(size_);
    if (size > 0) {
        int rc = ::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, size);
        if (rc != 0 && (errno == EOPNOTSUPP || errno == ENOSYS)) {
            rc = size > info.st_size ? ::posix_fallocate(fd_, info.st_size, size - info.st_size)
                                     : 0;
            if (rc == EOPNOTSUPP || rc == EINVAL) rc = 0;  // nothing to reserve with here
            errno = rc;
        }
        if (rc != 0) failWrite(errno);
        noteDurableStep(DurableStep::SpaceReserved, target_);
    }
    if (::lseek(spool_.get(), 0, SEEK_SET) < 0 || ::lseek(fd_, 0, SEEK_SET) < 0) failWrite(errno);

    const TerminationSignalsBlocked whole;
    std::string buffer(1 << 20, '\0');
    for (;;) {
        const ssize_t n = ::read(spool_.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) failWrite(errno);
        if (n == 0) break;
        if (!writeAll(fd_, std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            failWrite(errno);
    }
    if (::ftruncate(fd_, size) != 0 || !flushFile(fd_, target_)) failWrite(errno);
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) failWrite(errno);
}

void removeTemporaryFiles() noexcept {
    temporaries.forEach([](const char* path) { ::unlink(path); });
}

}  // namespace tesmadil
