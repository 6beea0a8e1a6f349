#pragma once

#include <exception>
#include <functional>

#include "cli/CommandLine.h"

namespace tesmadil::cli {

// Converts the input named by the options to their output with the built-in table, in pieces:
// the input is read twice (once to learn which entries apply, once to convert), so memory
// does not grow with its size. Input that cannot be read twice, such as a pipe, is kept in a
// temporary file meanwhile. An output file is replaced only once all of it is written; a text
// that is not valid in its stated encoding is refused before anything is written.
// Throws tesmadil::Error with the message to show.
void convertFile(const ConvertOptions& options);

// Converts each of the options' files into the output folder or over itself, as convertFile
// converts one, both cores at work. A file that fails is passed to `report` and the others go
// on; returns how many failed. Throws UsageError when two files would go to the same place.
int convertFiles(const ConvertOptions& options,
                 const std::function<void(const std::exception&)>& report);

}  // namespace tesmadil::cli
