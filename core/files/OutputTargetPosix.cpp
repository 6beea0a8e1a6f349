#include "core/files/OutputTarget.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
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

// The parts of a path, without the empty ones and ".".
std::deque<std::string> partsOf(const std::string& path) {
    std::deque<std::string> parts;
    std::size_t from = 0;
    while (from <= path.size()) {
        std::size_t slash = path.find('/', from);
        if (slash == std::string::npos) slash = path.size();
        const std::string part = path.substr(from, slash - from);
        if (!part.empty() && part != ".") parts.push_back(part);
        from = slash + 1;
    }
    return parts;
}

}  // namespace

bool OutputTarget::sameState(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

OutputTarget::OutputTarget(const fs::path& absolutePath, const fs::path& shown) {
    // The path is walked a part at a time, each opened without following it, so that a link
    // anywhere on it, a folder's included, is judged by the folder it is in.
    std::deque<std::string> parts = partsOf(absolutePath.native());
    const auto fail = [&](int error) { throw fileError("Cannot create file", shown, error); };
    NativeFile folder(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) fail(errno);
    std::string folderPath;
    int links = 0;
    while (!parts.empty()) {
        const std::string part = std::move(parts.front());
        parts.pop_front();
        const bool last = parts.empty();
        NativeFile at(::openat(folder.get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!at.isOpen()) {
            if (!last || errno != ENOENT) fail(errno);
            // A new file.
            folder_ = std::move(folder);
            folderPath_ = folderPath.empty() ? "/" : folderPath;
            name_ = part;
            return;
        }
        struct stat info {}, folderInfo {};
        if (::fstat(at.get(), &info) != 0 || ::fstat(folder.get(), &folderInfo) != 0) fail(errno);
        if (S_ISLNK(info.st_mode)) {
            if (!trusted(info.st_uid, folderInfo))
                refuse(shown, "It is a link that another user made in a folder that everyone may "
                              "write to, which is not followed");
            if (++links > 40) fail(ELOOP);
            // The link read is the one judged: the one held open, not its name again.
            std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 255 ? info.st_size : 255) + 1);
            const ssize_t n = ::readlinkat(at.get(), "", buffer.data(), buffer.size());
            if (n <= 0) fail(n < 0 ? errno : ENOENT);
            const std::string link(buffer.data(), static_cast<std::size_t>(n));
            std::deque<std::string> more = partsOf(link);
            if (more.empty()) more.push_back(".");
            parts.insert(parts.begin(), more.begin(), more.end());
            if (link[0] == '/') {
                folder.reset(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (!folder.isOpen()) fail(errno);
                folderPath.clear();
            }
            continue;
        }
        if (last) {
            if (!S_ISDIR(info.st_mode) && !trusted(info.st_uid, folderInfo))
                refuse(shown, "It belongs to another user, in a folder that everyone may write to");
            folder_ = std::move(folder);
            folderPath_ = folderPath.empty() ? "/" : folderPath;
            name_ = part;
            existing_ = info;
            return;
        }
        if (!S_ISDIR(info.st_mode)) fail(ENOTDIR);
        folder = std::move(at);
        folderPath += "/" + part;
    }
    // The root folder itself.
    folder_ = std::move(folder);
    folderPath_ = "/";
    name_ = ".";
    struct stat info {};
    if (::fstat(folder_.get(), &info) != 0) fail(errno);
    existing_ = info;
}

}  // namespace tesmadil
