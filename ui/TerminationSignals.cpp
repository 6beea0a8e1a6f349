#include "ui/TerminationSignals.h"

#include <pthread.h>
#include <signal.h>

#include "core/files/FileBytes.h"

namespace {

pthread_t saver;

extern "C" void stopOnSignal(int signal) {
    if (!pthread_equal(pthread_self(), saver)) {
        // Pending there until a write over a file in place is done.
        ::pthread_kill(saver, signal);
        return;
    }
    tesmadil::removeTemporaryFiles();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

void removeTemporariesOnTermination() {
    saver = ::pthread_self();
    for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT}) {
        struct sigaction action {};
        action.sa_handler = stopOnSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    // A file size limit fails the save, which says so and keeps the old file, instead of
    // ending the program.
    ::signal(SIGXFSZ, SIG_IGN);
}
