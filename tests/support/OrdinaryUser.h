#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace tesmadil::test {

// The user "nobody": who the tests act as when permissions must be checked. Root skips every
// permission check, so a test run as root does that part in a child process as this user.
constexpr uid_t kOrdinaryUid = 65534;
constexpr gid_t kOrdinaryGid = 65534;

// Runs `body` as an ordinary user and returns what it reports, "" when all held. Under root it
// runs in a forked child that drops to nobody; otherwise in this process, as the user running
// the tests.
inline std::string asOrdinaryUser(const std::function<std::string()>& body) {
    if (::geteuid() != 0) return body();
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) return "no fork";
    if (child == 0) {
        ::close(channel[0]);
        std::string report;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryGid) != 0 ||
            ::setuid(kOrdinaryUid) != 0) {
            report = "cannot become nobody";
        } else {
            try {
                report = body();
            } catch (const std::exception& error) {
                report = std::string("exception: ") + error.what();
            }
        }
        if (!report.empty()) (void)!::write(channel[1], report.data(), report.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) return "the child died: " + report;
    return report;
}

// The user id who owns the files the ordinary user makes.
inline uid_t ordinaryUid() {
    return ::geteuid() == 0 ? kOrdinaryUid : ::geteuid();
}

}  // namespace tesmadil::test
