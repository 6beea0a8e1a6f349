#pragma once

#include <string>
#include <string_view>

namespace tesmadil {

// The text the default failure handler shows for a message: the message with a full stop
// appended when it is not empty and its last character (by the GBK walk) sorts after "."
// byte for byte. Letters, digits and two-byte characters get one; ")", " " and "." do not.
std::string defaultHandlerText(std::string_view message);

}  // namespace tesmadil
