/*
 * Replaces one entry's searched string in W in a single left-to-right walk, copying each untouched
 * stretch with one append, and only when S holds that string and W has a match at a character
 * start.
 */
#include "core/engine/ReplacePair.h"

#include <cstring>

#include "core/encoding/GbkWalk.h"

namespace tesmadil {

std::optional<std::string> ReplacePair(std::string_view S, std::string_view W, std::string_view J,
                                       std::string_view F, Direction direction, bool annotate) {
    const std::string_view X = direction == Direction::JTF ? J : F;
    const std::string_view Y = direction == Direction::JTF ? F : J;
    if (X.empty() || S.find(X) == std::string_view::npos) return std::nullopt;

    std::string R;
    if (annotate) {
        R.append(X).append("(").append(Y).append(") ");
    } else {
        R.assign(Y);
    }

    std::string result;
    bool changed = false;
    std::size_t copied = 0;  // W[0, copied) is already in result
    std::size_t pos = 0;     // a character start of W
    while (pos < W.size()) {
        // The first-byte test lets most positions skip the memcmp.
        if (W.size() - pos >= X.size() && W[pos] == X[0] &&
            std::memcmp(W.data() + pos, X.data(), X.size()) == 0) {
            if (!changed) result.reserve(W.size() + R.size());
            result.append(W, copied, pos - copied).append(R);
            changed = true;
            pos += X.size();
            copied = pos;  // the rest is walked afresh from here
        } else {
            // Stepping over a whole GBK character keeps a trail byte from starting a match.
            pos += gbk::charLength(W, pos);
        }
    }
    // No match means nothing is returned, so the caller keeps W without a copy.
    if (!changed) return std::nullopt;
    result.append(W, copied);
    return result;
}

}  // namespace tesmadil
