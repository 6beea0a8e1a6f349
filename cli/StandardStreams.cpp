/*
 * Sends bytes to standard output through the platform's writeOutputBytes, turning any failure into
 * a FileError.
 */
#include "cli/StandardStreams.h"

#include "core/Errors.h"
#include "core/files/FileBytes.h"

namespace tesmadil::cli {

void writeStandardOutput(std::string_view bytes) {
    const bool closed = standardStreamClosed(StandardStream::Output);
    if (closed || !writeOutputBytes(standardHandle(StandardStream::Output), bytes)) {
        // A stream closed at start sets no system error, so a bad handle is reported.
        const int error = closed ? kErrorBadHandle : lastSystemError();
        throw FileError("Cannot write to standard output. " + systemReasonText(error),
                        "Cannot write to standard output", "", nativeReasonText(error));
    }
}

}  // namespace tesmadil::cli
