/*
 * Builds the text the default handler shows by appending a full stop to a failure message when its
 * ending calls for one.
 */
#include "core/form/FailureText.h"

#include "core/encoding/GbkWalk.h"

namespace tesmadil {

std::string defaultHandlerText(std::string_view message) {
    std::string text(message);
    // The whole last character is compared, not just its final byte.
    if (!message.empty() && message.substr(gbk::lastCharStart(message)) > std::string_view(".")) {
        text.push_back('.');
    }
    return text;
}

}  // namespace tesmadil
