#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "cli/StandardStreams.h"
#include "cli/StopReport.h"
#include "core/files/FileBytes.h"

namespace tesmadil::cli {
namespace {

bool closedAtStart[3] = {false, false, false};

// Says what became of the outputs, removes the unfinished ones' temporary files, and stops as
// the signal would have.
void stop(int signal) {
    writeStopReport(signal);
    removeTemporaryFiles();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

extern "C" void stopOnSignal(int signal) {
    // An output being put in place ends first, and the stop comes then.
    if (stopNow(signal, stop)) stop(signal);
}

}  // namespace

void takeStandardStreams() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int taken = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (taken >= 0 && taken != fd) {
            ::dup2(taken, fd);
            ::close(taken);
        }
        closedAtStart[fd] = true;
    }
}

void handleTerminationSignals() {
    for (int signal : {SIGHUP, SIGINT, SIGTERM, SIGQUIT}) {
        struct sigaction action {};
        action.sa_handler = stopOnSignal;
        sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

bool standardStreamClosed(StandardStream stream) {
    return closedAtStart[standardHandle(stream)];
}

void writeStandardError(std::string_view utf8) noexcept {
    if (!standardStreamClosed(StandardStream::Error)) writeAll(STDERR_FILENO, utf8);
}

void setStandardOutputEncoding(TextEncoding) {}

bool writeOutputBytes(NativeHandle handle, std::string_view bytes) {
    return writeAll(handle, bytes);
}

}  // namespace tesmadil::cli
