#pragma once

#include <string>

namespace tesmadil::cli {

// What a stop by a signal (TERM, INT, HUP, QUIT) says about the outputs: whether each file
// being converted at that moment was replaced or is left as it was, and how many were done
// before. Nothing in it allocates or locks once a file is registered, so that a signal
// handler may read it.
//
// A stop that comes while an output is being put in place waits for that to end: the handler
// asks stopNow(), and when the answer is no, the last output to end its commit stops the
// program in its place (the `stop` given to stopNow), so that the report is never wrong.

// The output file `shown` (as the user typed it) is being converted; -1 when no slot is free.
// `whole`: false for a device or a pipe, which gets the text as it is written.
int registerOutput(const std::string& shown, bool whole);
void unregisterOutput(int& slot);
// Once the output is open: whether it is a file that gets the whole text at once.
void setOutputWhole(int slot, bool whole);

// Around putting an output in place. beginCommit() false: the program is stopping, and the
// output must not be put in place; the caller waits to be ended.
bool beginCommit();
void endCommit(int slot, bool replaced);

// From the signal handler: true when the program may stop now (the caller then reports and
// stops), false when an output is being put in place and `stop` will be called once it is.
bool stopNow(int signal, void (*stop)(int signal));

// Writes the report for a stop by `signal` to standard error. Signal-safe.
void writeStopReport(int signal) noexcept;

}  // namespace tesmadil::cli
