/*
 * Keeps a copy of a file's old bytes on the disk before the file is written over, beside it or
 * else in the user's state folder. The constructor creates a file under a random passing name with
 * O_EXCL, copies the whole file into it, fsyncs and closes it, links it to its final name and
 * flushes the folder; only then does it hold the folder open in folder_. refuseIfLeft looks in the
 * same two places under the same names, so a copy left by a cut-off run blocks the next one.
 * remove() unlinks the copy and flushes the folder; the destructor only closes the folder, so the
 * copy stays.
 */
#include "core/files/WriteOverCopy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/Errors.h"
#include "core/encoding/GbkCodec.h"
#include "core/files/DurableSteps.h"
#include "core/files/EscapedName.h"
#include "core/files/FileBytes.h"

namespace fs = std::filesystem;

namespace tesmadil {
namespace {

// A beside name longer than this many bytes falls back to the inode form.
constexpr std::size_t kLongestName = 255;

[[noreturn]] void refuse(const fs::path& shown, const std::string& reason) {
    throw FileError("Cannot write file \"" + fullPathText(shown) + "\". " +
                        gbk::gb18030FromUtf8(reason),
                    "Cannot write file", argumentFromPath(shown), reason);
}

// The copy's name beside the file; a name too long for that gets the file's inode instead.
std::string besideName(const OutputTarget& target, const struct stat& file) {
    // For "a.txt" this gives ".a.txt.tesmadil-old", 19 characters.
    const std::string name = "." + target.name() + ".tesmadil-old";
    return name.size() <= kLongestName ? name
                                       : ".tesmadil-old-" + std::to_string(file.st_ino);
}

// The user's state folder for copies, "" when there is none.
std::string stateFolder() {
    // A variable that is unset or not absolute is passed over.
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') return std::string(state) + "/tesmadil";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return std::string(home) + "/.local/state/tesmadil";
    return "";
}

// With st_dev 2049 and st_ino 131 the name is "2049-131". refuseIfLeft gets the same name back
// from the file's stat.
std::string stateName(const struct stat& file) {
    return std::to_string(file.st_dev) + "-" + std::to_string(file.st_ino);
}

// Makes the folder and those above it that are missing, for the user alone.
bool makeFolders(const std::string& folder) {
    // Starting at 1 skips the root's slash. For "/home/u/s" the prefixes "/home", "/home/u" and
    // "/home/u/s" are made in turn.
    std::size_t at = 1;
    for (;;) {
        at = folder.find('/', at);
        const std::string part = folder.substr(0, at);
        // A part that exists is accepted whatever its mode. New parts get 0700, less the umask.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
        if (at == std::string::npos) return true;
        ++at;
    }
}

void flushFolder(int folder) {
    // The folder is opened again for reading, since fsync needs a descriptor that is not O_PATH.
    const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool copyBytes(int from, int to) {
    // The source may be positioned anywhere, so it is rewound to copy it whole, 1 MiB (1 << 20
    // bytes) at a time.
    if (::lseek(from, 0, SEEK_SET) < 0) return false;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        if (!writeAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(n)))) return false;
    }
}

}  // namespace

void WriteOverCopy::refuseIfLeft(const OutputTarget& target, const struct stat& file,
                                 const fs::path& shown) {
    struct stat info {};
    std::string copy;
    // AT_SYMLINK_NOFOLLOW makes a link standing under the name count as something left there.
    if (::fstatat(target.folder(), besideName(target, file).c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        copy = target.folderPath() + "/" + besideName(target, file);
    } else if (const std::string state = stateFolder(); !state.empty() &&
               ::lstat((state + "/" + stateName(file)).c_str(), &info) == 0) {
        copy = state + "/" + stateName(file);
    } else {
        return;
    }
    const std::string shownCopy = escapedName(copy), shownFile = escapedName(argumentFromPath(fs::absolute(shown)));
    // Anything there that is not a regular file owned by the effective user gets a message without
    // a restore command.
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        refuse(shown, "\"" + shownCopy + "\", where a copy of its old text would go, is not this user's copy");
    refuse(shown, "A copy of its text from before a write-over that was cut off is kept in \"" +
                      shownCopy + "\"; if the file is damaged, put the copy back with cat \"" +
                      shownCopy + "\" > \"" + shownFile + "\" (which keeps the file's other names), then remove \"" +
                      shownCopy + "\"; else just remove it");
}

// A new file under a passing name in the folder, for the copy to be written whole before it
// takes its own name: a copy cut off half-way must never be taken for the old text.
int createPassing(int folder, std::string& name) {
    std::random_device random;
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // O_EXCL with O_NOFOLLOW makes each try fail on a name already taken, a link included, rather
    // than open it.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = ".tesmadil-";
        for (int i = 0; i < 6; ++i) name += kLetters[random() % 36];
        const int fd = ::openat(folder, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        // Only a clash leads to another try. After 100 clashes errno stays EEXIST, which the
        // constructor tells apart.
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// The passing name becomes the copy's own, unless a copy stands there already.
bool nameCopy(int folder, const std::string& passing, const std::string& name) {
    // linkat never replaces an existing name, so a copy already there is not lost. Removing the
    // passing name afterwards leaves the copy with one name.
    if (::linkat(folder, passing.c_str(), folder, name.c_str(), 0) == 0) {
        ::unlinkat(folder, passing.c_str(), 0);
        return true;
    }
    if (errno == EEXIST) return false;
    // A file system without hard links: a rename, after one more look.
    struct stat info {};
    // renameat would replace an existing name, so it is checked first and reported as EEXIST, as
    // linkat would report it.
    if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(folder, passing.c_str(), folder, name.c_str()) == 0;
}

WriteOverCopy::WriteOverCopy(const OutputTarget& target, int file, const struct stat& info,
                             const fs::path& shown) {
    name_ = besideName(target, info);
    std::string passing;
    int copy = createPassing(target.folder(), passing);
    // A descriptor of the copy's own, kept in folder_ and closed by remove() or the destructor.
    int folder = copy >= 0 ? ::openat(target.folder(), ".", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
    path_ = target.folderPath() + "/" + name_;
    if (copy < 0) {
        // A folder the user may not write: the copy goes to the user's own folder.
        const int beside = errno;
        const std::string state = stateFolder();
        // EEXIST means that 100 passing names were all taken, not that the folder was closed to
        // writing, so the state folder is not tried.
        if (beside == EEXIST) throw fileError("Cannot create file", fs::path(path_), beside);
        const bool made = !state.empty() && makeFolders(state);
        folder = made ? ::open(state.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
        name_ = stateName(info);
        copy = folder >= 0 ? createPassing(folder, passing) : -1;
        if (copy < 0) {
            // With no state folder the reason given is ENOENT.
            const int error = state.empty() ? ENOENT : errno;
            if (folder >= 0) ::close(folder);
            refuse(shown, "No copy of its old text can be kept beside it (" +
                              utf8FromNativeText(nativeReasonText(beside)) + ") nor in \"" +
                              escapedName(state.empty() ? "~/.local/state/tesmadil" : state) + "\" (" +
                              utf8FromNativeText(nativeReasonText(error)) +
                              "), and it is not written over without one");
        }
        path_ = state + "/" + name_;
    }
    // errno is taken before close, which may change it, so a failed copy or fsync is reported with
    // its own error.
    const bool kept = copyBytes(file, copy) && ::fsync(copy) == 0;
    const int error = errno;
    const bool closed = ::close(copy) == 0;
    // On any failure the passing file is unlinked, so no half-written copy is left under any name.
    if (!kept || !closed || !nameCopy(folder, passing, name_)) {
        const int failure = !kept ? error : errno;
        ::unlinkat(folder, passing.c_str(), 0);
        ::close(folder);
        // EEXIST after a whole copy means a copy stands under the final name, and refuseIfLeft
        // throws its restore message. If it finds nothing, the plain error follows.
        if (kept && closed && failure == EEXIST) refuseIfLeft(target, info, shown);
        throw fileError("Cannot write file", fs::path(path_), failure);
    }
    // The copy's name must be on the disk before the first byte of the file is written over.
    flushFolder(folder);
    folder_ = folder;
    noteDurableStep(DurableStep::CopyKept, fs::path(path_));
}

WriteOverCopy::~WriteOverCopy() {
    // The copy's name is not unlinked here, so a write-over that never reached remove() leaves the
    // copy for refuseIfLeft to find.
    if (folder_ >= 0) ::close(folder_);
}

void WriteOverCopy::remove() {
    // A second call does nothing, since folder_ is set to -1 below. The unlink is flushed so that
    // the removal is on the disk.
    if (folder_ < 0) return;
    ::unlinkat(folder_, name_.c_str(), 0);
    flushFolder(folder_);
    ::close(folder_);
    folder_ = -1;
}

}  // namespace tesmadil
