#pragma once

#include <functional>
#include <string_view>

namespace tesmadil {

// The window's one default handler: runs an event handler and gives any failure that escapes
// it to `report`, with its message ("Unknown failure" for what carries none), so that no
// failure ends the program.
void runInDefaultHandler(const std::function<void()>& handler,
                         const std::function<void(std::string_view)>& report);

}  // namespace tesmadil
