#pragma once

#include <string_view>

namespace tesmadil::cli {

// Makes sure descriptors 0, 1 and 2 are taken before any file is opened, so that no file the
// program opens becomes its standard output by accident. A descriptor that was closed is
// taken by /dev/null and remembered as closed: reading or writing it is then an error.
void takeStandardDescriptors();

// Removes the temporary files of an unfinished output when the program is told to stop, then
// stops as the signal asks; a file size limit becomes a write error instead of a silent end.
void handleTerminationSignals();

// Writes to standard output or standard error; throws FileError naming the stream and the
// system's reason when the bytes cannot all be written.
void writeStandardOutput(std::string_view bytes);
// Best effort: a message that cannot be written has nowhere else to go.
void writeStandardError(std::string_view bytes) noexcept;

// Whether the descriptor was closed when the program started.
bool standardDescriptorClosed(int fd);

}  // namespace tesmadil::cli
