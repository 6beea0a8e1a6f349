/*
 * Decides whether converted text begins with a byte order mark: for UTF-16 output always, for
 * UTF-8 only when inputMarked is set.
 */
#include "core/encoding/ConvertedTextMark.h"

namespace tesmadil {

bool marksConvertedText(TextEncoding output, bool inputMarked) {
    return output == TextEncoding::Utf16Le || output == TextEncoding::Utf16Be ||
           (output == TextEncoding::Utf8 && inputMarked);
}

// An empty conversion into UTF-16 is just the mark; into any other encoding, nothing.
std::string_view emptyConvertedText(TextEncoding output) {
    return marksConvertedText(output, false) ? byteOrderMark(output) : std::string_view();
}

}  // namespace tesmadil
