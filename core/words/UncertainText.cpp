/*
 * Writes the note line for one uncertain character: file, line, column, the character, then its
 * first form and the rest after "also". place.forms must point to a non-empty list.
 */
#include "core/words/UncertainText.h"

#include "core/encoding/TextCodec.h"

namespace tesmadil::words {

std::string utf8Of(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) encodeChar(TextEncoding::Utf8, c, out);
    return out;
}

std::string uncertainText(std::string_view file, const WordStream::Place& place) {
    std::string text(file);
    text += ":" + std::to_string(place.line) + ":" + std::to_string(place.column) + ": ";
    text += utf8Of(std::u32string_view(&place.character, 1));
    const auto& forms = *place.forms;
    text += " -> " + utf8Of(forms.front()) + " (also";
    for (std::size_t i = 1; i < forms.size(); ++i) text += " " + utf8Of(forms[i]);
    return text + ")\n";
}

}  // namespace tesmadil::words
