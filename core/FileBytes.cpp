#include "core/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/Errors.h"
#include "core/GbkCodec.h"

namespace fs = std::filesystem;

namespace tesmadil {
namespace {

[[noreturn]] void throwFileError(std::string_view what, const fs::path& path, int errorNumber) {
    throw FileError(fileErrorText(what, path, errorNumber));
}

mode_t newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

FileDescriptor::~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

void FileDescriptor::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

int FileDescriptor::release() {
    const int rc = ::close(fd_);
    fd_ = -1;
    return rc;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) {
            errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string fullPathText(const fs::path& path) {
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    if (ec) full = path;
    return gbk::fromUtf8(full.lexically_normal().string());
}

std::string systemReasonText(int errorNumber) {
    std::string reason = gbk::fromUtf8(std::strerror(errorNumber));
    while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

std::string fileErrorText(std::string_view what, const fs::path& path, int errorNumber) {
    return std::string(what) + " \"" + fullPathText(path) + "\". " + systemReasonText(errorNumber);
}

std::string readFileBytes(const fs::path& path, std::size_t maxBytes) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) throwFileError("Cannot open file", path, errno);

    struct stat info {};
    if (::fstat(file.get(), &info) != 0) throwFileError("Cannot open file", path, errno);
    if (S_ISDIR(info.st_mode)) throwFileError("Cannot open file", path, EISDIR);

    // Regular files are read up to the size they had when opened; anything shorter is a
    // failure. Other kinds (pipes, devices) report no size and are read to their end.
    const bool sized = S_ISREG(info.st_mode);
    const std::size_t expected =
        sized ? std::min(static_cast<std::size_t>(info.st_size), maxBytes) : 0;
    std::string bytes;
    bytes.resize(expected);
    std::size_t got = 0;
    for (;;) {
        if (sized && got == expected) break;
        if (!sized) {
            if (got >= maxBytes) break;
            if (got == bytes.size())
                bytes.resize(std::min(maxBytes, std::max<std::size_t>(65536, got * 2)));
        }
        const ssize_t n = ::read(file.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            throwFileError("Cannot open file", path, errno);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (sized && got < expected) {
        throw FileError("Cannot read file \"" + fullPathText(path) + "\". Only " +
                        std::to_string(got) + " of " + std::to_string(expected) +
                        " bytes could be read");
    }
    bytes.resize(got);
    return bytes;
}

void writeFileBytes(const fs::path& path, std::string_view bytes) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (file.get() < 0) throwFileError("Cannot create file", path, errno);
    if (!writeAll(file.get(), bytes) || file.release() != 0) throw FileError("Stream write error");
}

FileReplacement::FileReplacement(const fs::path& path) : path_(path) {
    std::error_code ec;
    target_ = fs::absolute(path, ec);
    if (ec) throwFileError("Cannot create file", path, ec.value());
    // Write through a link to the file it names, so the link itself stays.
    if (fs::is_symlink(target_, ec)) {
        fs::path resolved = fs::canonical(target_, ec);
        if (!ec) target_ = resolved;
    }
    struct stat info {};
    mode_ = newFileMode();
    if (::stat(target_.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) throwFileError("Cannot create file", path, EISDIR);
        mode_ = info.st_mode & 07777;
    }
    temporary_ = (target_.parent_path() / ("." + target_.filename().string() + ".XXXXXX")).string();
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) throwFileError("Cannot create file", path, errno);
}

FileReplacement::~FileReplacement() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void FileReplacement::write(std::string_view bytes) {
    if (fd_ < 0 || !writeAll(fd_, bytes)) throw FileError("Stream write error");
}

void FileReplacement::commit() {
    const bool flushed =
        fd_ >= 0 && ::fchmod(fd_, static_cast<mode_t>(mode_)) == 0 && ::fsync(fd_) == 0;
    const int closed = fd_ >= 0 ? ::close(fd_) : -1;
    fd_ = -1;
    if (!flushed || closed != 0) throw FileError("Stream write error");
    if (::rename(temporary_.c_str(), target_.c_str()) != 0)
        throwFileError("Cannot create file", path_, errno);
    temporary_.clear();
}

void replaceFileBytes(const fs::path& path, std::string_view bytes) {
    FileReplacement file(path);
    file.write(bytes);
    file.commit();
}

}  // namespace tesmadil
