#include "core/files/FileBytes.h"

// Linux and the other POSIX systems.

#include <fcntl.h>
#include <sys/file.h>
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
#include <optional>
#include <random>
#include <system_error>
#include <vector>

#include "core/files/DurableSteps.h"
#include "core/files/OutputTarget.h"
#include "core/files/TemporaryRegistry.h"
#include "core/files/WriteOverCopy.h"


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
// files: spooled, then written over in place, under a lock and with a copy of the old text kept
// meanwhile. Devices and pipes: written to directly. Where the file is, is found once
// (OutputTarget), and every later step works on the folder and the file held open.
struct FileReplacement::State {
    enum class Method { Rename, InPlace, Direct };

    State(const fs::path& path, bool waitForReader);
    ~State();
    void openDirect(const fs::path& path);
    void openDirectAt(const OutputTarget& at, const struct stat& info);
    bool openTemporaryBeside(const struct stat* existing);
    void checkSizeLimit(std::uint64_t size);
    [[noreturn]] void failWrite(int errorNumber) const;
    [[noreturn]] void failChanged() const;
    void write(std::string_view bytes);
    void commit();
    void commitInPlace();

    fs::path path_, target_;
    std::unique_ptr<OutputTarget> at_;
    Method method_ = Method::Rename;
    std::string temporary_, temporaryName_;
    int temporarySlot_ = -1;
    int fd_ = -1;
    NativeFile spool_;
    unsigned mode_ = 0;
    bool regular_ = true;
    bool created_ = false;
    bool readable_ = false;          // fd_ reads too, for the copy of a write-over
    std::optional<struct stat> seen_;  // the file there when opened, none when the name was free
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

// A stream by its system name (/dev/stdout, /proc/self/fd/1): what is written goes straight
// to it, as it is, never replaced by a file.
void FileReplacement::State::openDirect(const fs::path& path) {
    regular_ = false;
    method_ = Method::Direct;
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) throwFileError("Cannot write file", path, errno);
}

// A device or a pipe that stands there: written, not made, the one found and no other.
void FileReplacement::State::openDirectAt(const OutputTarget& at, const struct stat& info) {
    regular_ = false;
    method_ = Method::Direct;
    const int flags = O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
    if (!waitForReader_ && S_ISFIFO(info.st_mode)) {
        // A pipe nobody reads would hold the open until someone does.
        fd_ = ::openat(at.folder(), at.name().c_str(), flags | O_NONBLOCK);
        if (fd_ < 0 && errno == ENXIO) {
            const std::string reason = "No program is reading from the pipe";
            throw FileError("Cannot write file \"" + fullPathText(path_) + "\". " + reason,
                            "Cannot write file", argumentFromPath(path_), reason);
        }
        if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    } else {
        fd_ = ::openat(at.folder(), at.name().c_str(), flags);
    }
    if (fd_ < 0) throwFileError("Cannot write file", path_, errno);
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0 || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino)
        failChanged();
}

FileReplacement::State::State(const fs::path& path, bool waitForReader)
    : path_(path), waitForReader_(waitForReader) {
    std::error_code ec;
    target_ = fs::absolute(path, ec);
    if (ec) throwFileError("Cannot create file", path, ec.value());
    const std::string& full = target_.native();
    if (full == "/dev/stdout" || full == "/dev/stderr" || full.rfind("/dev/fd/", 0) == 0 ||
        full.rfind("/proc/self/fd/", 0) == 0) {
        openDirect(path);
        return;
    }
    at_ = std::make_unique<OutputTarget>(target_, path);
    target_ = at_->path();
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        sizeLimit_ = limit.rlim_cur;

    if (!at_->existing()) {
        mode_ = newFileMode();
        if (openTemporaryBeside(nullptr)) return;
        // No temporary file can be made beside it; the new file itself is written, and removed
        // again if that fails, since nothing stood there before.
        {
            const TerminationSignalsBlocked registering;
            fd_ = ::openat(at_->folder(), at_->name().c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd_ >= 0) temporarySlot_ = registerTemporary(target_.string());
        }
        if (fd_ < 0) throwFileError("Cannot create file", path, errno);
        created_ = true;
        method_ = Method::Direct;
        return;
    }
    const struct stat info = *at_->existing();
    if (S_ISDIR(info.st_mode)) throwFileError("Cannot create file", path, EISDIR);
    if (!S_ISREG(info.st_mode)) {
        sizeLimit_ = UINT64_MAX;
        openDirectAt(*at_, info);
        return;
    }
    WriteOverCopy::refuseIfLeft(*at_, info, path_);
    mode_ = info.st_mode & 07777;
    seen_ = info;
    // A rename gives the name a new file: right only for the saving user's own file that no
    // other name shares, and only when the new one can have the old one's group. Anyone else's
    // file (root saving a user's file included) keeps its inode and owner by being written over.
    if (info.st_nlink == 1 && info.st_uid == ::geteuid() && openTemporaryBeside(&info)) return;
    // A file that is there and may not be written is not one that cannot be created. It is read
    // too where it may be, for the copy of its old text.
    const int flags = O_NOCTTY | O_NOFOLLOW | O_CLOEXEC;
    fd_ = ::openat(at_->folder(), at_->name().c_str(), O_RDWR | flags);
    readable_ = fd_ >= 0;
    if (fd_ < 0 && errno == EACCES) fd_ = ::openat(at_->folder(), at_->name().c_str(), O_WRONLY | flags);
    if (fd_ < 0) throwFileError("Cannot write file", path, errno);
    // Two programs writing one file over at once would leave a mix of both: the second waits
    // here until the first is done, and then sees its result.
    while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
    }
    struct stat opened {};
    if (::fstat(fd_, &opened) != 0 || opened.st_dev != info.st_dev || opened.st_ino != info.st_ino)
        failChanged();
    seen_ = opened;  // as the lock found it
    spool_ = NativeFile::openScratch();
    if (!spool_.isOpen()) {
        const int error = errno;
        throw FileError("Cannot create a temporary file. " + systemReasonText(error),
                        "Cannot create a temporary file", "", nativeReasonText(error));
    }
    method_ = Method::InPlace;
}

bool FileReplacement::State::openTemporaryBeside(const struct stat* existing) {
    std::random_device random;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string leaf;
    int fd = -1, slot = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        leaf = ".tesmadil-";
        for (int i = 0; i < 6; ++i)
            leaf += kLetters[random() % 36];
        const TerminationSignalsBlocked registering;
        fd = ::openat(at_->folder(), leaf.c_str(),
                      O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) slot = registerTemporary(at_->folderPath() + "/" + leaf);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    if (existing != nullptr) {
        struct stat made {};
        const bool owned =
            ::fstat(fd, &made) == 0 &&
            ((made.st_uid == existing->st_uid && made.st_gid == existing->st_gid) ||
             ::fchown(fd, existing->st_uid, existing->st_gid) == 0);
        if (!owned) {
            ::close(fd);
            ::unlinkat(at_->folder(), leaf.c_str(), 0);
            int released = slot;
            unregisterTemporary(released);
            return false;
        }
    }
    fd_ = fd;
    temporary_ = at_->folderPath() + "/" + leaf;
    temporaryName_ = leaf;
    temporarySlot_ = slot;
    method_ = Method::Rename;
    return true;
}

FileReplacement::State::~State() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporaryName_.empty()) ::unlinkat(at_->folder(), temporaryName_.c_str(), 0);
    if (created_) ::unlinkat(at_->folder(), at_->name().c_str(), 0);
    unregisterTemporary(temporarySlot_);
}

void FileReplacement::State::failWrite(int errorNumber) const {
    throw writeError(path_, errorNumber);
}

void FileReplacement::State::failChanged() const {
    const std::string reason =
        "Another program changed it while it was being converted; it is left as that program "
        "left it";
    throw FileError("Cannot write file \"" + fullPathText(path_) + "\". " + reason,
                    "Cannot write file", argumentFromPath(path_), reason);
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
        // What stands there must be what was there when the save began: a file another program
        // wrote meanwhile, or made where there was none, is not replaced unseen.
        struct stat now {};
        const bool there =
            ::fstatat(at_->folder(), at_->name().c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
        if (there != seen_.has_value() || (there && !OutputTarget::sameState(now, *seen_)))
            failChanged();
        if (::renameat(at_->folder(), temporaryName_.c_str(), at_->folder(), at_->name().c_str()) != 0)
            throwFileError("Cannot create file", path_, errno);
        noteDurableStep(DurableStep::Renamed, target_);
        temporary_.clear();
        temporaryName_.clear();
        unregisterTemporary(temporarySlot_);
        flushFolder(at_->folderPath());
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
        if (regular_) flushFolder(at_ ? fs::path(at_->folderPath()) : target_.parent_path());
        return;
    }
    case Method::InPlace:
        commitInPlace();
        return;
    }
}

void FileReplacement::State::commitInPlace() {
    // Nobody heeding the lock changed the file since it was opened: else its change would be
    // lost, or mixed with this text.
    struct stat info {};
    if (::fstat(fd_, &info) != 0) failWrite(errno);
    if (!OutputTarget::sameState(info, *seen_)) failChanged();
    // Room for the whole new text first: a full disk shows here, with the old bytes untouched.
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
    if (::lseek(spool_.get(), 0, SEEK_SET) < 0) failWrite(errno);

    const TerminationSignalsBlocked whole;
    // The old text on the disk beside it first, so that a write-over cut off can be undone. A
    // file the user may write but not read keeps no copy.
    std::optional<WriteOverCopy> copy;
    if (readable_ && info.st_size > 0) copy.emplace(*at_, fd_, info, path_);
    if (::lseek(fd_, 0, SEEK_SET) < 0) failWrite(errno);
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
    if (copy) copy->remove();
}

void removeTemporaryFiles() noexcept {
    temporaries.forEach([](const char* path) { ::unlink(path); });
}

}  // namespace tesmadil
