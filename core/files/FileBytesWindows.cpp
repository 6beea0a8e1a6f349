#include "core/files/FileBytes.h"

// Windows: the same guarantees as on Linux with the Win32 file interface. A file is replaced by
// one MoveFileExW over its name, so a reader sees the old file or the new one, never a part of
// either. (ReplaceFileW would keep more of the old file, but leaves a moment with no file.)
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <random>
#include <vector>

#include "core/files/DurableSteps.h"
#include "core/files/TemporaryRegistry.h"

namespace fs = std::filesystem;

namespace tesmadil {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr std::size_t kLongestTemporaryPath = 4096;

[[noreturn]] void throwFileError(std::string_view what, const fs::path& path, DWORD error) {
    throw fileError(what, path, static_cast<int>(error));
}

// The temporary files open at this moment, for removeTemporaryFiles() to find from the console
// handler's thread.
TemporaryRegistry<wchar_t, kLongestTemporaryPath> temporaries;
// Set once the program is told to stop: no temporary file is made after that, and no file is
// written over in place, so none is left behind half-written.
std::atomic<bool> stopping{false};
std::mutex writingInPlace;

int registerTemporary(const std::wstring& path) {
    return temporaries.add(path);
}

void unregisterTemporary(int& slot) {
    temporaries.remove(slot);
}

// A new file with a short random name in the folder, open for writing; others may delete it
// meanwhile (the console handler does). INVALID_HANDLE_VALUE when none can be made.
HANDLE createTemporaryBeside(const fs::path& folder, std::wstring& name, int& slot) {
    std::random_device random;
    static constexpr wchar_t kLetters[] = L"abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::wstring leaf = L".tesmadil-";
        for (int i = 0; i < 6; ++i)
            leaf += kLetters[random() % 36];
        name = (folder / leaf).native();
        HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_WRITE | DELETE,
                                      FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            if (::GetLastError() == ERROR_FILE_EXISTS) continue;
            return handle;
        }
        slot = registerTemporary(name);
        if (stopping.load()) {
            ::CloseHandle(handle);
            ::DeleteFileW(name.c_str());
            unregisterTemporary(slot);
            ::SetLastError(ERROR_OPERATION_ABORTED);
            return INVALID_HANDLE_VALUE;
        }
        return handle;
    }
    ::SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// The path of the file a handle is open on, links followed; "" when the system cannot tell.
std::wstring finalPath(HANDLE handle) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetFinalPathNameByHandleW(handle, path.data(),
                                                         static_cast<DWORD>(path.size()), 0);
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(length + 1);
    }
}

// Renames the open file over the target the POSIX way (Windows 10 and later): it works while
// others have the old file open, as their handles keep the old file.
// Older systems refuse the call, and the program goes on without it. (The layout and class
// come from Windows 10's headers; the MinGW ones declare them only for builds that need
// Windows 10 to run.)
// A file's bytes on the disk.
bool flushFile(HANDLE file, const std::wstring& path) {
    if (!::FlushFileBuffers(file)) return false;
    noteDurableStep(DurableStep::FileFlushed, fs::path(path));
    return true;
}

bool renameOver(HANDLE file, const std::wstring& target) {
    struct RenameInformation {
        DWORD flags;
        HANDLE rootDirectory;
        DWORD fileNameLength;
        WCHAR fileName[1];
    };
    constexpr DWORD kReplaceIfExists = 0x1, kPosixSemantics = 0x2;
    constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    std::vector<unsigned char> buffer(sizeof(RenameInformation) + nameBytes);
    auto* rename = reinterpret_cast<RenameInformation*>(buffer.data());
    rename->flags = kReplaceIfExists | kPosixSemantics;
    rename->rootDirectory = nullptr;
    rename->fileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(rename->fileName, target.c_str(), nameBytes);
    return ::SetFileInformationByHandle(file, kFileRenameInfoEx, rename,
                                        static_cast<DWORD>(buffer.size())) != 0;
}

// The classic replacing move, where the rename above is not to be had. A file that another
// program holds open cannot be replaced that way; such a hold is often short (a virus scanner,
// an indexer), so the move is tried again for a while.
bool moveOver(const std::wstring& from, const std::wstring& target) {
    for (int attempt = 0;; ++attempt) {
        if (::MoveFileExW(from.c_str(), target.c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return true;
        const DWORD error = ::GetLastError();
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || attempt == 50)
            return false;
        ::Sleep(20);
    }
}

}  // namespace

std::string readFileBytes(const fs::path& path, std::size_t maxBytes) {
    NativeFile file = NativeFile::openForReading(path);
    if (!file.isOpen()) throwFileError("Cannot open file", path, ::GetLastError());
    FileKind kind{};
    if (!fileKind(file.get(), kind)) throwFileError("Cannot open file", path, ::GetLastError());
    if (kind == FileKind::Folder) throwFileError("Cannot open file", path, kErrorIsDirectory);
    if (kind != FileKind::Seekable) throw notRegularFileError(path);
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) throwFileError("Cannot open file", path, ::GetLastError());
    // Up to the size the file had when opened.
    return readExpectedBytes(file.get(), std::min(static_cast<std::size_t>(size.QuadPart), maxBytes),
                             path);
}

void installFileBytes(const fs::path& path, std::string_view bytes) {
    std::wstring temporary;
    int slot = -1;
    NativeFile file(createTemporaryBeside(path.parent_path(), temporary, slot));
    if (!file.isOpen()) {
        // No file can be made beside it; writing the file itself may still work.
        NativeFile direct(::CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                        CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!direct.isOpen()) throwFileError("Cannot create file", path, ::GetLastError());
        if (!writeAll(direct.get(), bytes) || !direct.close())
            throw writeError(path, static_cast<int>(::GetLastError()));
        return;
    }
    const bool written = writeAll(file.get(), bytes) && file.close();
    const DWORD writeFailure = ::GetLastError();
    if (!written || !::MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        const DWORD error = written ? ::GetLastError() : writeFailure;
        ::DeleteFileW(temporary.c_str());
        unregisterTemporary(slot);
        if (!written) throw writeError(path, static_cast<int>(error));
        throwFileError("Cannot create file", path, error);
    }
    unregisterTemporary(slot);
}

// A new file or a file with one name: written beside it, then put in its place. A file with
// more names, or one whose folder takes no new file: spooled, then written over in place.
// A device or a pipe: written to directly.
struct FileReplacement::State {
    enum class Method { Rename, InPlace, Direct };

    explicit State(const fs::path& path);
    ~State();
    [[noreturn]] void failWrite(DWORD error) const { throw writeError(path_, static_cast<int>(error)); }
    void write(std::string_view bytes);
    void commit();
    void commitRename();
    void commitInPlace();

    fs::path path_;
    std::wstring target_, temporary_;
    Method method_ = Method::Rename;
    NativeFile file_, spool_;
    int temporarySlot_ = -1;
    bool existed_ = false;
    FILETIME keptCreation_{};
    DWORD keptAttributes_ = 0;
    bool disk_ = true;
    bool created_ = false;
    std::uint64_t size_ = 0;
};

// Windows opens a named pipe without waiting for a reader; there is nothing to wait for.
FileReplacement::FileReplacement(const fs::path& path, bool /*waitForReader*/)
    : state_(std::make_unique<State>(path)) {}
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

FileReplacement::State::State(const fs::path& path) : path_(path) {
    std::error_code ec;
    target_ = fs::absolute(path, ec).native();
    if (ec) throwFileError("Cannot create file", path, static_cast<DWORD>(ec.value()));

    // What stands there now, links followed.
    DWORD links = 1;
    {
        NativeFile existing(::CreateFileW(target_.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (!existing.isOpen()) {
            const DWORD error = ::GetLastError();
            if (error != ERROR_FILE_NOT_FOUND) throwFileError("Cannot create file", path, error);
        } else if (::GetFileType(existing.get()) != FILE_TYPE_DISK) {
            disk_ = false;
        } else {
            BY_HANDLE_FILE_INFORMATION information{};
            if (!::GetFileInformationByHandle(existing.get(), &information))
                throwFileError("Cannot create file", path, ::GetLastError());
            if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                throwFileError("Cannot create file", path, kErrorIsDirectory);
            // Windows itself lets no one write a read-only file.
            if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY)
                throwFileError("Cannot write file", path, ERROR_ACCESS_DENIED);
            links = information.nNumberOfLinks;
            existed_ = true;
            keptCreation_ = information.ftCreationTime;
            keptAttributes_ = information.dwFileAttributes &
                              (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_HIDDEN |
                               FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
            const std::wstring followed = finalPath(existing.get());
            if (!followed.empty()) target_ = followed;
        }
    }
    if (!disk_) {
        // NUL, CON, a named pipe: what is written goes straight to it.
        file_.reset(::CreateFileW(target_.c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file_.isOpen()) throwFileError("Cannot write file", path, ::GetLastError());
        method_ = Method::Direct;
        return;
    }
    if (links == 1) {
        file_.reset(createTemporaryBeside(fs::path(target_).parent_path(), temporary_,
                                          temporarySlot_));
        if (file_.isOpen()) return;
        temporary_.clear();
    }
    if (!existed_) {
        // No temporary file can be made beside it; the new file itself is written, and removed
        // again if that fails, since nothing stood there before.
        file_.reset(::CreateFileW(target_.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                  nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file_.isOpen()) throwFileError("Cannot create file", path, ::GetLastError());
        temporarySlot_ = registerTemporary(target_);
        created_ = true;
        method_ = Method::Direct;
        return;
    }
    file_.reset(::CreateFileW(target_.c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file_.isOpen()) throwFileError("Cannot create file", path, ::GetLastError());
    spool_ = NativeFile::openScratch();
    if (!spool_.isOpen()) {
        const int error = lastSystemError();
        throw FileError("Cannot create a temporary file. " + systemReasonText(error),
                        "Cannot create a temporary file", "", nativeReasonText(error));
    }
    method_ = Method::InPlace;
}

FileReplacement::State::~State() {
    file_.reset(INVALID_HANDLE_VALUE);
    if (!temporary_.empty()) ::DeleteFileW(temporary_.c_str());
    if (created_) ::DeleteFileW(target_.c_str());
    unregisterTemporary(temporarySlot_);
}

void FileReplacement::State::write(std::string_view bytes) {
    const NativeHandle to = method_ == Method::InPlace ? spool_.get() : file_.get();
    if (!writeAll(to, bytes)) failWrite(::GetLastError());
    size_ += bytes.size();
}

void FileReplacement::State::commit() {
    switch (method_) {
    case Method::Rename:
        commitRename();
        return;
    case Method::Direct: {
        const bool flushed = !disk_ || flushFile(file_.get(), target_);
        const DWORD error = ::GetLastError();
        const bool closed = file_.close();
        if (!flushed || !closed) failWrite(flushed ? ::GetLastError() : error);
        created_ = false;
        unregisterTemporary(temporarySlot_);
        return;
    }
    case Method::InPlace:
        commitInPlace();
        return;
    }
}

void FileReplacement::State::commitRename() {
    // The new file takes the old one's attributes and creation time. Its security is what the
    // folder gives every new file, as the old one's was unless someone set it apart.
    if (existed_) {
        FILE_BASIC_INFO basic{};
        basic.CreationTime.LowPart = keptCreation_.dwLowDateTime;
        basic.CreationTime.HighPart = static_cast<LONG>(keptCreation_.dwHighDateTime);
        basic.FileAttributes = keptAttributes_ == 0 ? FILE_ATTRIBUTE_NORMAL : keptAttributes_;
        ::SetFileInformationByHandle(file_.get(), FileBasicInfo, &basic, sizeof basic);
    }
    if (!flushFile(file_.get(), temporary_)) failWrite(::GetLastError());
    // One rename over the old name: a reader opens the old file or the new one, never neither.
    const bool renamed = renameOver(file_.get(), target_);
    const DWORD error = ::GetLastError();
    const bool closed = file_.close();
    if (!closed) failWrite(::GetLastError());
    if (!renamed && !moveOver(temporary_, target_)) {
        throwFileError("Cannot create file", path_,
                       error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION
                           ? error
                           : ::GetLastError());
    }
    noteDurableStep(DurableStep::Renamed, fs::path(target_));
    temporary_.clear();
    unregisterTemporary(temporarySlot_);
}

void FileReplacement::State::commitInPlace() {
    const std::lock_guard<std::mutex> whole(writingInPlace);
    if (stopping.load()) failWrite(ERROR_OPERATION_ABORTED);
    // Room for the whole new text first: a full disk shows here, with the old bytes untouched.
    LARGE_INTEGER oldSize{}, newSize{};
    newSize.QuadPart = static_cast<LONGLONG>(size_);
    if (!::GetFileSizeEx(file_.get(), &oldSize)) failWrite(::GetLastError());
    if (newSize.QuadPart > oldSize.QuadPart &&
        (!::SetFilePointerEx(file_.get(), newSize, nullptr, FILE_BEGIN) ||
         !::SetEndOfFile(file_.get())))
        failWrite(::GetLastError());
    noteDurableStep(DurableStep::SpaceReserved, fs::path(target_));
    if (!seekTo(spool_.get(), 0) || !seekTo(file_.get(), 0)) failWrite(::GetLastError());

    std::string buffer(1 << 20, '\0');
    for (;;) {
        const std::ptrdiff_t n = readSome(spool_.get(), buffer.data(), buffer.size());
        if (n < 0) failWrite(::GetLastError());
        if (n == 0) break;
        if (!writeAll(file_.get(), std::string_view(buffer.data(), static_cast<std::size_t>(n))))
            failWrite(::GetLastError());
    }
    if (!::SetFilePointerEx(file_.get(), newSize, nullptr, FILE_BEGIN) ||
        !::SetEndOfFile(file_.get()) || !flushFile(file_.get(), target_))
        failWrite(::GetLastError());
    if (!file_.close()) failWrite(::GetLastError());
}

void removeTemporaryFiles() noexcept {
    // The program is ending: a file being written over in place is finished first, and none is
    // begun after this.
    // A second call (another Ctrl+C) waits for the first, so the program cannot end meanwhile.
    static std::atomic<bool> removed{false};
    if (stopping.exchange(true)) {
        while (!removed.load())
            ::Sleep(10);
        return;
    }
    writingInPlace.lock();
    temporaries.forEach([](const wchar_t* path) { ::DeleteFileW(path); });
    removed.store(true);
}

}  // namespace tesmadil
