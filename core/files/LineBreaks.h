#pragma once

#include <string>
#include <string_view>

namespace tesmadil {

// Every line break as CR LF: a lone CR and a lone LF become CR LF (LF then CR is two breaks),
// CR LF stays. Two-byte characters are stepped over whole, so a second byte of 0x0A or 0x0D
// is never taken for a break.
std::string adjustLineBreaks(std::string_view text);

}  // namespace tesmadil
