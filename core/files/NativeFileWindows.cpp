/*
 * Implements NativeFile.h on Windows with HANDLEs, where INVALID_HANDLE_VALUE marks a closed
 * NativeFile and isOpenHandle also treats null as closed. Text crosses the API as wide strings and
 * is converted to and from UTF-8 through windows::utf8FromWide and wideFromUtf8. A failing
 * function leaves its code in GetLastError for lastSystemError to read. ReadFile and WriteFile
 * take a DWORD count, so each call is capped at kMostPerCall. readSome and readSomeAt then return
 * short counts, and writeAll loops over the rest.
 */
#include "core/files/NativeFile.h"

#include <windows.h>

#include <random>

#include "core/encoding/WindowsText.h"

namespace tesmadil {
namespace {

// 1 GiB per ReadFile or WriteFile call, which fits in a DWORD.
constexpr DWORD kMostPerCall = 1u << 30;
// Sharing every access lets other programs keep reading, writing, renaming and deleting a file
// while this process holds it open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

const int kErrorBadHandle = ERROR_INVALID_HANDLE;
const int kErrorIsDirectory = 336;  // ERROR_DIRECTORY_NOT_SUPPORTED
const int kErrorNotDirectory = 267;  // ERROR_DIRECTORY

int lastSystemError() {
    return static_cast<int>(::GetLastError());
}

std::string utf8FromNativeText(const std::string& text) {
    return text;  // the wide calls' texts are UTF-8 already
}

std::string nativeReasonText(int errorNumber) {
    // Said as users know them, whatever the system's wording (Wine's is "Sharing violation").
    if (errorNumber == kErrorIsDirectory) return "Is a directory";
    if (errorNumber == ERROR_SHARING_VIOLATION || errorNumber == ERROR_LOCK_VIOLATION)
        return "The file is in use by another program";
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER, FormatMessageW allocates the text itself and stores its
    // address through the cast pointer. The buffer is then released with LocalFree.
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(errorNumber), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason;
    if (length > 0 && text != nullptr) reason = windows::utf8FromWide(std::wstring_view(text, length));
    if (text != nullptr) ::LocalFree(text);
    // Trailing CR, LF, spaces and full stops are trimmed, as in the POSIX version.
    while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.' ||
                               reason.back() == '\r' || reason.back() == '\n'))
        reason.pop_back();
    // A code with no system message, or one that trims to nothing, still gets a text: 1234 gives
    // "System error 1234".
    if (reason.empty()) reason = "System error " + std::to_string(errorNumber);
    return reason;
}

std::filesystem::path pathFromArgument(const std::string& argument) {
    // Windows paths are wide strings, so the UTF-8 argument is widened here and narrowed back to
    // UTF-8 in argumentFromPath.
    return std::filesystem::path(windows::wideFromUtf8(argument));
}

std::string argumentFromPath(const std::filesystem::path& path) {
    return windows::utf8FromWide(path.native());
}

NativeFile::NativeFile() : handle_(INVALID_HANDLE_VALUE) {}

NativeFile::NativeFile(NativeFile&& other) noexcept : handle_(other.handle_) {
    other.handle_ = INVALID_HANDLE_VALUE;
}

NativeFile& NativeFile::operator=(NativeFile&& other) noexcept {
    if (this != &other) {
        // reset closes any handle held before it takes the other's. The self-check keeps a
        // self-move from closing its own handle.
        reset(other.handle_);
        other.handle_ = INVALID_HANDLE_VALUE;
    }
    return *this;
}

NativeFile::~NativeFile() {
    if (isOpen()) ::CloseHandle(handle_);
}

bool NativeFile::isOpen() const {
    return isOpenHandle(handle_);
}

void NativeFile::reset(NativeHandle handle) {
    if (isOpen()) ::CloseHandle(handle_);
    handle_ = handle;
}

bool NativeFile::close() {
    // The handle is marked closed whatever CloseHandle returns, so the destructor will not close
    // it a second time.
    const bool closed = ::CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
}

NativeFile NativeFile::openForReading(const std::filesystem::path& path) {
    // Others may go on reading, writing, renaming and replacing it meanwhile, as on Linux. A
    // folder opens too (backup semantics), so that it is refused as a folder, not as denied.
    return NativeFile(::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN |
                                        FILE_FLAG_BACKUP_SEMANTICS,
                                    nullptr));
}

NativeFile NativeFile::openScratch() {
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, folder);
    // GetTempPathW returns the length without the terminator. A result above MAX_PATH is the size
    // it would have needed, meaning the path did not fit.
    if (length == 0 || length > MAX_PATH) return NativeFile();
    std::random_device random;
    // Up to 100 random names are tried. Only a name collision (ERROR_FILE_EXISTS) moves on to the
    // next name. Any other failure returns at once as a closed NativeFile with the error still
    // set.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring name =
            std::wstring(folder, length) + L"tesmadil-" + std::to_wstring(random()) + L".tmp";
        // No sharing and CREATE_NEW give this process sole access to a new file.
        // FILE_FLAG_DELETE_ON_CLOSE removes the file when its last handle closes.
        HANDLE handle = ::CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      CREATE_NEW,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (handle != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS)
            return NativeFile(handle);
    }
    return NativeFile();
}

NativeHandle standardHandle(StandardStream stream) {
    switch (stream) {
    case StandardStream::Input:
        // GetStdHandle can return null when the process has no such stream, and isOpenHandle
        // treats that as closed.
        return ::GetStdHandle(STD_INPUT_HANDLE);
    case StandardStream::Output:
        return ::GetStdHandle(STD_OUTPUT_HANDLE);
    case StandardStream::Error:
        return ::GetStdHandle(STD_ERROR_HANDLE);
    }
    return INVALID_HANDLE_VALUE;
}

bool isOpenHandle(NativeHandle handle) {
    return handle != INVALID_HANDLE_VALUE && handle != nullptr;
}

bool fileKind(NativeHandle handle, FileKind& kind) {
    const DWORD type = ::GetFileType(handle);
    // FILE_TYPE_UNKNOWN can also be a real answer, so it counts as a failure only when
    // GetLastError reports an error.
    if (type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) return false;
    if (type != FILE_TYPE_DISK) {
        // Pipes, consoles and character devices are all Stream.
        kind = FileKind::Stream;
        return true;
    }
    // Some handles of a file on a disk tell nothing more (Wine's standard input from a file);
    // those are files, not folders.
    BY_HANDLE_FILE_INFORMATION information{};
    const bool folder = ::GetFileInformationByHandle(handle, &information) &&
                        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    kind = folder ? FileKind::Folder : FileKind::Seekable;
    return true;
}

bool fileState(NativeHandle handle, FileState& state) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(handle, &information)) return false;
    state.volume = information.dwVolumeSerialNumber;
    // The file index and the size each arrive as two 32-bit halves joined into one 64-bit value:
    // high 1 and low 2 give 4294967298.
    state.file = (std::uint64_t{information.nFileIndexHigh} << 32) | information.nFileIndexLow;
    state.size = (std::uint64_t{information.nFileSizeHigh} << 32) | information.nFileSizeLow;
    state.modified = static_cast<std::int64_t>(
        (std::uint64_t{information.ftLastWriteTime.dwHighDateTime} << 32) |
        information.ftLastWriteTime.dwLowDateTime);
    // No separate change time is read, so changed repeats the last write time. Two FileStates then
    // differ only in identity, size or write time.
    state.changed = state.modified;
    return true;
}

bool currentOffset(NativeHandle handle, std::uint64_t& offset) {
    LARGE_INTEGER at{};
    // Moving by zero from FILE_CURRENT reads the position without changing it.
    if (!::SetFilePointerEx(handle, LARGE_INTEGER{}, &at, FILE_CURRENT)) return false;
    offset = static_cast<std::uint64_t>(at.QuadPart);
    return true;
}

bool seekTo(NativeHandle handle, std::uint64_t offset) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return ::SetFilePointerEx(handle, to, nullptr, FILE_BEGIN) != 0;
}

std::ptrdiff_t readSome(NativeHandle handle, char* buffer, std::size_t size) {
    DWORD got = 0;
    const DWORD ask = size < kMostPerCall ? static_cast<DWORD>(size) : kMostPerCall;
    if (::ReadFile(handle, buffer, ask, &got, nullptr)) return static_cast<std::ptrdiff_t>(got);
    const DWORD error = ::GetLastError();
    // A pipe whose writer has closed reports ERROR_BROKEN_PIPE. Both that and ERROR_HANDLE_EOF
    // count as end of input and return 0.
    if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) return 0;
    ::SetLastError(error);
    return -1;
}

std::ptrdiff_t readSomeAt(NativeHandle handle, std::uint64_t offset, char* buffer,
                          std::size_t size) {
    // The OVERLAPPED structure carries the offset split into its low and high 32 bits, so ReadFile
    // reads at that place.
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    const DWORD ask = size < kMostPerCall ? static_cast<DWORD>(size) : kMostPerCall;
    if (::ReadFile(handle, buffer, ask, &got, &at)) return static_cast<std::ptrdiff_t>(got);
    const DWORD error = ::GetLastError();
    // Reading at or past the end gives ERROR_HANDLE_EOF, which is returned as 0.
    if (error == ERROR_HANDLE_EOF) return 0;
    ::SetLastError(error);
    return -1;
}

bool writeAll(NativeHandle handle, std::string_view bytes) {
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD ask = bytes.size() < kMostPerCall ? static_cast<DWORD>(bytes.size())
                                                      : kMostPerCall;
        if (!::WriteFile(handle, bytes.data(), ask, &written, nullptr)) return false;
        // A write that takes nothing is reported as a full disk, so the loop cannot spin.
        if (written == 0) {
            ::SetLastError(ERROR_DISK_FULL);
            return false;
        }
        // written is at most ask, so the view shrinks by exactly what the system accepted: 3 GiB
        // takes three calls of 1 GiB each.
        bytes.remove_prefix(written);
    }
    return true;
}

}  // namespace tesmadil
