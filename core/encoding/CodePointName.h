#pragma once

#include <cstdint>
#include <string>

namespace tesmadil {

// A code point as messages name it: "U+" and at least four upper-case hex digits (U+4E2D,
// U+1F600).
std::string codePointName(std::uint32_t cp);

}  // namespace tesmadil
