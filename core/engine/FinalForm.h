#pragma once

#include <cstdint>
#include <string>

#include "core/engine/CharExpansion.h"
#include "core/encoding/TextCodec.h"

namespace tesmadil {

// A decoded character's final form, appended to `out` in the output encoding. Only GBK's
// characters are in the table (looked up by their GBK code); any other goes out as it came in.
// False when the output encoding cannot hold the form: `failing` is then the character that it
// cannot hold, and `out` may hold part of the form.
bool appendFinalForm(const CharExpansion& expansion, std::uint32_t cp, TextEncoding output,
                     std::string& out, std::uint32_t& failing);

// "The character U+570B (國) at byte offset 4 cannot be written in Big5", the character in
// GB18030 as every core message is.
[[noreturn]] void throwCannotWrite(std::uint32_t cp, std::uint64_t offset, TextEncoding output);

}  // namespace tesmadil
