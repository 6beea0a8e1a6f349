#pragma once

// Ended by a signal (TERM, INT, HUP, QUIT) while a save is under way, the window leaves no
// temporary file beside the target: the handler removes every one open, then the program ends
// as the signal would have ended it.
//
// A save keeps these signals blocked on the thread that saves while it writes a file over in
// place or registers a temporary file; the other threads (Qt starts some) pass a signal that
// lands on them to the thread that installed the handler, so that it waits for that too.
// A file size limit (SIGXFSZ) fails the write instead.
void removeTemporariesOnTermination();
