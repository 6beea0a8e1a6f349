#pragma once

#include <string_view>

#include "core/engine/Direction.h"

namespace tesmadil::words {

// A build that does not carry the word tables (the WebAssembly module, whose users mostly never
// ask for words) is given each direction's tables when words are first asked for it: the data
// file tools/WordTableGenerator.cpp writes beside the tables it embeds elsewhere. The bytes
// must outlive every conversion by words; the first tables given for a direction are kept.
// Throws tesmadil::Error when the bytes are not such a file.
void supplyWordTables(Direction direction, std::string_view file);

// Whether the direction's tables have been given.
bool wordTablesSupplied(Direction direction);

}  // namespace tesmadil::words
