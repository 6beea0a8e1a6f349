#pragma once

#include <exception>
#include <functional>

#include "cli/CommandLine.h"

namespace tesmadil::cli {

// Converts the input named by the options to their output with the built-in table, in pieces,
// so memory does not grow with its size. The input is read twice (once to learn which entries
// apply and that the text is valid, once to convert); GBK converted byte for byte is read once
// as long as that gives the same result, and again from a place where it would not. Input that
// cannot be read again, such as a pipe, is kept in a temporary file for the second reading. An
// output file is replaced only once all of it is written; a text that is not valid in its
// stated encoding is refused before anything is written.
// Throws tesmadil::Error with the message to show.
void convertFile(const ConvertOptions& options);

// Converts each of the options' files into the output folder or over itself, as convertFile
// converts one, both cores at work. A file that fails is passed to `report` and the others go
// on; returns how many failed. Throws UsageError when two files would go to the same place,
// or when a file would go to the output folder over itself (that is what --in-place is for).
int convertFiles(const ConvertOptions& options,
                 const std::function<void(const std::exception&, const std::string& input)>& report);

}  // namespace tesmadil::cli
