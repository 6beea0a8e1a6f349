#pragma once

#include <string_view>

#include "core/encoding/TextCodec.h"

namespace tesmadil {

// Whether a converted text goes out with a byte-order mark: UTF-16 always, as it has no order
// without (an empty text too); UTF-8 when the text came with one. GB18030's mark (84 31 95 33)
// is read by few programs, and no text needs it to be read; GBK and Big5 have none.
bool marksConvertedText(TextEncoding output, bool inputMarked);

// What an empty text converts to: nothing, but UTF-16's mark.
std::string_view emptyConvertedText(TextEncoding output);

}  // namespace tesmadil
