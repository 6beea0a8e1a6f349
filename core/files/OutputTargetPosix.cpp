#include "core/files/OutputTarget.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "core/Errors.h"
#include "core/files/FileBytes.h"

namespace fs = std::filesystem;

namespace tesmadil {
namespace {

// A sticky folder that everyone may write to, as /tmp: where others may put names.
bool sharedFolder(const struct stat& folder) {
    return (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
}

// Whether what `owner` made in the folder may be trusted by the saving user.
bool trusted(uid_t owner, const struct stat& folder) {
    return !sharedFolder(folder) || owner == ::geteuid() || owner == folder.st_uid;
}

[[noreturn]] void refuse(const fs::path& shown, const std::string& reason) {
    throw FileError("Cannot write file \"" + fullPathText(shown) + "\". " + reason,
                    "Cannot write file", argumentFromPath(shown), reason);
}

// The folder of a path (a bare name's is ".") and its last part.
void split(const std::string& path, std::string& folder, std::string& name) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        folder = ".";
        name = path;
    } else {
        folder = slash == 0 ? "/" : path.substr(0, slash);
        name = path.substr(slash + 1);
    }
    if (name.empty()) name = ".";
}

}  // namespace

bool OutputTarget::sameState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

OutputTarget::OutputTarget(const fs::path& absolutePath, const fs::path& shown) {
    split(absolutePath.native(), folderPath_, name_);
    folder_.reset(::open(folderPath_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder_.isOpen()) throw fileError("Cannot create file", shown, errno);
    for (int hops = 0;; ++hops) {
        if (hops == 40) throw fileError("Cannot create file", shown, ELOOP);
        struct stat folderInfo {};
        if (::fstat(folder_.get(), &folderInfo) != 0)
            throw fileError("Cannot create file", shown, errno);
        NativeFile at(::openat(folder_.get(), name_.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!at.isOpen()) {
            if (errno == ENOENT) return;  // a new file
            throw fileError("Cannot create file", shown, errno);
        }
        struct stat info {};
        if (::fstat(at.get(), &info) != 0) throw fileError("Cannot create file", shown, errno);
        if (!S_ISLNK(info.st_mode)) {
            if (!S_ISDIR(info.st_mode) && !trusted(info.st_uid, folderInfo))
                refuse(shown, "It belongs to another user, in a folder that everyone may write to");
            existing_ = info;
            return;
        }
        if (!trusted(info.st_uid, folderInfo))
            refuse(shown, "It is a link that another user made in a folder that everyone may "
                          "write to, which is not followed");
        // The link read is the one judged: the one held open, not its name again.
        std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 255 ? info.st_size : 255) + 1);
        const ssize_t n = ::readlinkat(at.get(), "", buffer.data(), buffer.size());
        if (n < 0) throw fileError("Cannot create file", shown, errno);
        const std::string link(buffer.data(), static_cast<std::size_t>(n));
        std::string linkFolder, linkName;
        split(link, linkFolder, linkName);
        NativeFile next(link[0] == '/'
                            ? ::open(linkFolder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)
                            : ::openat(folder_.get(), linkFolder.c_str(),
                                       O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!next.isOpen()) throw fileError("Cannot create file", shown, errno);
        folderPath_ = link[0] == '/' ? linkFolder
                      : linkFolder == "." ? folderPath_
                                          : folderPath_ + "/" + linkFolder;
        name_ = linkName;
        folder_ = std::move(next);
    }
}

}  // namespace tesmadil
