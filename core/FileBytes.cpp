/*
 * Builds FileError values and their message texts: the message shows the full normalized path and
 * system reason in GB18030, while the parts keep the path as given and the native reason.
 */
#include "core/FileBytes.h"

#include "core/GbkCodec.h"

namespace fs = std::filesystem;

namespace tesmadil {

std::string fullPathText(const fs::path& path) {
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    // Without an absolute path, the path as given is shown.
    if (ec) full = path;
    return gbk::gb18030FromUtf8(argumentFromPath(full.lexically_normal()));
}

std::string systemReasonText(int errorNumber) {
    return gbk::gb18030FromUtf8(nativeReasonText(errorNumber));
}

std::string fileErrorText(std::string_view what, const fs::path& path, int errorNumber) {
    return std::string(what) + " \"" + fullPathText(path) + "\". " + systemReasonText(errorNumber);
}

FileError fileError(std::string_view what, const fs::path& path, int errorNumber) {
    return FileError(fileErrorText(what, path, errorNumber), std::string(what),
                     argumentFromPath(path), nativeReasonText(errorNumber));
}

FileError writeError(const fs::path& path, int errorNumber) {
    return FileError("Stream write error", "Cannot write file", argumentFromPath(path),
                     nativeReasonText(errorNumber));
}

void replaceFileBytes(const fs::path& path, std::string_view bytes) {
    FileReplacement file(path);
    // Without commit() the target is left as it was and the temporary file removed.
    file.write(bytes);
    file.commit();
}

}  // namespace tesmadil
