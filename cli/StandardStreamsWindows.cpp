#include <windows.h>

#include <algorithm>
#include <string>

#include "cli/ConsoleText.h"
#include "cli/StandardStreams.h"
#include "core/files/FileBytes.h"
#include "core/encoding/WindowsText.h"

namespace tesmadil::cli {
namespace {

bool closedAtStart[3] = {false, false, false};

// What goes to a console, read in the output's encoding.
ConsoleText console;

BOOL WINAPI stopOnControl(DWORD) {
    removeTemporaryFiles();
    return FALSE;  // and the system ends the program as it would have
}

int index(StandardStream stream) {
    return static_cast<int>(stream);
}

}  // namespace

void takeStandardStreams() {
    // A program started without a stream has no handle for it; nothing can take its place.
    for (StandardStream stream :
         {StandardStream::Input, StandardStream::Output, StandardStream::Error})
        closedAtStart[index(stream)] = !isOpenHandle(standardHandle(stream));
}

void handleTerminationSignals() {
    ::SetConsoleCtrlHandler(stopOnControl, TRUE);
}

bool standardStreamClosed(StandardStream stream) {
    return closedAtStart[index(stream)];
}

void writeStandardError(std::string_view utf8) noexcept {
    if (standardStreamClosed(StandardStream::Error)) return;
    const HANDLE handle = standardHandle(StandardStream::Error);
    DWORD mode = 0;
    if (::GetConsoleMode(handle, &mode)) {
        // A console shows UTF-16 text whatever its code page; a file or a pipe gets UTF-8.
        try {
            const std::wstring text = windows::wideFromUtf8(utf8);
            DWORD written = 0;
            ::WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        } catch (...) {
        }
        return;
    }
    writeAll(handle, utf8);
}

void setStandardOutputEncoding(TextEncoding encoding) {
    console = ConsoleText(encoding);
}

bool writeOutputBytes(NativeHandle handle, std::string_view bytes) {
    DWORD mode = 0;
    if (!::GetConsoleMode(handle, &mode)) return writeAll(handle, bytes);
    const std::u16string text = console.take(bytes);
    for (std::size_t at = 0; at < text.size();) {
        DWORD written = 0;
        const DWORD count = static_cast<DWORD>(std::min<std::size_t>(text.size() - at, 1 << 14));
        if (!::WriteConsoleW(handle, reinterpret_cast<const wchar_t*>(text.data()) + at, count,
                             &written, nullptr) ||
            written == 0)
            return false;
        at += written;
    }
    return true;
}

}  // namespace tesmadil::cli
