/*
 * Runs an event handler and passes the message of any exception that escapes it to report, instead
 * of letting it propagate.
 */
#include "core/form/DefaultHandler.h"

#include <exception>

namespace tesmadil {

void runInDefaultHandler(const std::function<void()>& handler,
                         const std::function<void(std::string_view)>& report) {
    try {
        handler();
    } catch (const std::exception& failure) {
        report(failure.what());
    } catch (...) {
        report("Unknown failure");
    }
}

}  // namespace tesmadil
