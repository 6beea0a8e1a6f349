#pragma once

#include <optional>
#include <string_view>

#include "core/words/WordOptions.h"

namespace tesmadil::words {

// A region by the name every front end takes: "tw" (Taiwan) or "hk" (Hong Kong), in either
// case. Nothing for any other name.
std::optional<Region> regionOfName(std::string_view name);

}  // namespace tesmadil::words
