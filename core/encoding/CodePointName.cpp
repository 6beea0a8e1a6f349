/*
 * Names a code point as "U+" and zero-padded upper-case hex digits.
 */
#include "core/encoding/CodePointName.h"

#include <cstdio>

namespace tesmadil {

std::string codePointName(std::uint32_t cp) {
    // Room for "U+", eight hex digits and the NUL.
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
    return code;
}

}  // namespace tesmadil
