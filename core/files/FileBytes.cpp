/*
 * Builds the failure messages and FileError values that the platform file layers throw, reads an
 * exact byte count from an open handle, and saves a user's file through FileReplacement. A message
 * path is made absolute and normalized, has its control characters escaped, and is recoded from
 * UTF-8 to GB18030. The FileError also keeps the operation, the raw path and the native reason
 * apart.
 */
#include "core/files/FileBytes.h"

#include "core/encoding/GbkCodec.h"
#include "core/files/EscapedName.h"

namespace fs = std::filesystem;

namespace tesmadil {

std::string fullPathText(const fs::path& path) {
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    // When no absolute form can be built, the path is shown as given rather than losing the
    // message.
    if (ec) full = path;
    return gbk::gb18030FromUtf8(escapedName(argumentFromPath(full.lexically_normal())));
}

std::string systemReasonText(int errorNumber) {
    return gbk::gb18030FromUtf8(utf8FromNativeText(nativeReasonText(errorNumber)));
}

std::string fileErrorText(std::string_view what, const fs::path& path, int errorNumber) {
    return std::string(what) + " \"" + fullPathText(path) + "\". " + systemReasonText(errorNumber);
}

FileError fileError(std::string_view what, const fs::path& path, int errorNumber) {
    return FileError(fileErrorText(what, path, errorNumber), std::string(what),
                     argumentFromPath(path), nativeReasonText(errorNumber));
}

FileError writeError(const fs::path& path, int errorNumber) {
    return fileError("Cannot write file", path, errorNumber);
}

FileError notRegularFileError(const fs::path& path) {
    return FileError("Cannot open file \"" + fullPathText(path) + "\". Not a regular file",
                     "Cannot open file", argumentFromPath(path), "Not a regular file");
}

std::string readExpectedBytes(NativeHandle file, std::size_t expected, const fs::path& path) {
    std::string bytes(expected, '\0');
    std::size_t got = 0;
    while (got < expected) {
        const std::ptrdiff_t n = readSome(file, bytes.data() + got, expected - got);
        if (n < 0) throw fileError("Cannot open file", path, lastSystemError());
        // End of file before `expected` bytes: the loop stops, and the shortfall is reported
        // below.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got < expected) {
        throw FileError("Cannot read file \"" + fullPathText(path) + "\". Only " +
                        std::to_string(got) + " of " + std::to_string(expected) +
                        " bytes could be read");
    }
    return bytes;
}

void replaceFileBytes(const fs::path& path, std::string_view bytes) {
    std::error_code error;
    // Checked before the replacement touches anything, so the message can tell whether an old file
    // was there; an error here counts as no file.
    const bool existed = fs::is_regular_file(path, error);
    FileReplacement file(path, false);
    try {
        file.write(bytes);
        file.commit();
    } catch (const FileError& failure) {
        // Only a write failure over an existing file gets the note; any other failure, or one on a
        // new file, is rethrown unchanged.
        if (!existed || failure.operation() != "Cannot write file") throw;
        throw FileError(std::string(failure.what()) + "; the old file is kept", failure.operation(),
                        failure.path(), failure.reason());
    }
}

}  // namespace tesmadil
