#pragma once

#include <grp.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "support/ChildProcess.h"

namespace tesmadil::test {

// The user "nobody": who the tests act as when permissions must be checked. Root skips every
// permission check, so a test run as root does that part in a child process as this user.
constexpr uid_t kOrdinaryUid = 65534;
constexpr gid_t kOrdinaryGid = 65534;

// Runs `body` as an ordinary user and returns what it reports, "" when all held. Under root it
// runs in a child process that drops to nobody; otherwise in this process, as the user running
// the tests.
inline std::string asOrdinaryUser(const std::function<std::string()>& body) {
    if (::geteuid() != 0) return body();
    return inChildProcess([&]() -> std::string {
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOrdinaryGid) != 0 ||
            ::setuid(kOrdinaryUid) != 0)
            return "cannot become nobody";
        return body();
    });
}

// The user id who owns the files the ordinary user makes.
inline uid_t ordinaryUid() {
    return ::geteuid() == 0 ? kOrdinaryUid : ::geteuid();
}

}  // namespace tesmadil::test
