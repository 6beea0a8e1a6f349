#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/engine/ExpansionCache.h"
#include "core/encoding/TextCodec.h"

namespace tesmadil {

// A text held whole in memory, converted with a shared ExpansionCache in two short walks: the
// first checks it and learns which of the table's strings it holds, the second writes it. The
// result in the text's own encoding is TwoPassConversion's with the same settings, and so is
// an error, message and offset; but no table is made for the text, so a short text costs
// little more than its walks. `encoding` nothing: found from the text by EncodingDetector
// (which throws where it cannot tell).
//
// False, with nothing appended, when the cache cannot take the text (it does not track the
// table's strings, or the entries that apply cannot go into one pass): convert it another way.
// Throws EncodingError as TwoPassConversion does.
bool convertHeldText(const ExpansionCache& cache, std::string_view text,
                     std::optional<TextEncoding> encoding, std::string& out);

}  // namespace tesmadil
