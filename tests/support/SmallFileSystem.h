#pragma once

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

namespace tesmadil::test {

// A small file system of the test's own (a tmpfs), to be filled up: saving on a really full
// disk. Only root may mount one; where that is not allowed, mount() says why, for the test to
// skip with.
class SmallFileSystem {
  public:
    SmallFileSystem() = default;
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;
    ~SmallFileSystem() {
        if (mounted_) ::umount2(root_.c_str(), MNT_DETACH);
        if (!root_.empty()) std::filesystem::remove_all(root_);
    }

    // Nothing, or the reason it cannot be had.
    std::optional<std::string> mount(std::size_t bytes) {
        if (::geteuid() != 0) return "only root may mount one";
        std::string folder = (std::filesystem::temp_directory_path() / "tesmadil-disk-XXXXXX").string();
        if (!::mkdtemp(folder.data())) return std::strerror(errno);
        root_ = folder;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::mount("tmpfs", root_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
            return std::string("mount: ") + std::strerror(errno);
        mounted_ = true;
        return std::nullopt;
    }

    const std::filesystem::path& root() const { return root_; }

    // Writes a file until not one more byte fits.
    void fill() const {
        const int fd = ::open((root_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        static const char block[4096] = {};
        for (std::size_t size = sizeof block; size > 0; size /= 2) {
            while (::write(fd, block, size) == static_cast<ssize_t>(size)) {
            }
        }
        ::close(fd);
    }
    void empty() const { std::filesystem::remove(root_ / "filler"); }

  private:
    std::filesystem::path root_;
    bool mounted_ = false;
};

}  // namespace tesmadil::test
