/*
 * Finds where a GBK text's last character starts by walking its characters from the front.
 */
#include "core/encoding/GbkWalk.h"

namespace tesmadil::gbk {

std::size_t lastCharStart(std::string_view text) {
    std::size_t start = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += charLength(text, pos)) {
        start = pos;
    }
    // An empty text gives 0.
    return start;
}

}  // namespace tesmadil::gbk
