#pragma once

#include <string_view>

#include "core/files/NativeFile.h"
#include "core/encoding/TextCodec.h"

namespace tesmadil::cli {

// Makes sure the three standard streams are there before any file is opened. On Linux a
// closed descriptor 0, 1 or 2 is taken by /dev/null, so that no file the program opens becomes
// its standard output by accident; a stream that was closed is remembered as such, and reading
// or writing it is then an error.
void takeStandardStreams();

// Removes the temporary files of an unfinished output when the program is told to stop (a
// signal, Ctrl+C, the console closing), then stops as asked; on Linux a file size limit
// becomes a write error instead of a silent end.
void handleTerminationSignals();

// Writes to standard output, byte for byte; throws FileError naming the stream and the
// system's reason when the bytes cannot all be written. On a Windows console, which would show
// the bytes in its own code page, the text is shown as characters instead, read in the
// encoding set below; pipes and files get the bytes.
void writeStandardOutput(std::string_view bytes);
// The encoding of what goes to standard output from now on (UTF-8 until set).
void setStandardOutputEncoding(TextEncoding encoding);
// Writes all the bytes to standard output's handle, as writeStandardOutput() says.
bool writeOutputBytes(NativeHandle handle, std::string_view bytes);
// A message, best effort: one that cannot be written has nowhere else to go. `utf8` is shown
// as text on a Windows console; elsewhere its bytes are written as they are.
void writeStandardError(std::string_view utf8) noexcept;

// Whether the stream was closed when the program started.
bool standardStreamClosed(StandardStream stream);

}  // namespace tesmadil::cli
