/*
 * Gives one character's final form and the error for a form that cannot be written.
 * appendFinalForm looks the character up by its two-byte GBK code, then decodes the table's GBK
 * form one character at a time and encodes each one in the output encoding. throwCannotWrite
 * builds the message.
 */
#include "core/engine/FinalForm.h"

#include <string_view>

#include "core/encoding/CodePointName.h"

namespace tesmadil {

bool appendFinalForm(const CharExpansion& expansion, std::uint32_t cp, TextEncoding output,
                     std::string& out, std::uint32_t& failing) {
    // By default a failure names the character itself.
    failing = cp;
    unsigned code = cp;
    if (cp >= 0x80) {
        std::string gbk;
        if (!encodeChar(TextEncoding::Gbk, cp, gbk) || gbk.size() != 2)
            return encodeChar(output, cp, out);
        code = static_cast<unsigned char>(gbk[0]) << 8 | static_cast<unsigned char>(gbk[1]);
    }
    if (expansion.leavesAlone(code)) return encodeChar(output, cp, out);
    const std::string_view form = expansion.formOf(code);
    for (std::size_t i = 0; i < form.size();) {
        const DecodedChar c = decodeChar(TextEncoding::Gbk, form.substr(i));
        if (c.status != DecodedChar::Ok) {
            // A form that is not valid GBK is reported as U+FFFD.
            failing = 0xFFFD;
            return false;
        }
        if (!encodeChar(output, c.codePoint, out)) {
            failing = c.codePoint;
            return false;
        }
        i += c.length;
    }
    return true;
}

void throwCannotWrite(std::uint32_t cp, std::uint64_t offset, TextEncoding output) {
    std::string shown;
    // When GB18030 cannot spell the character, the message shows "?".
    if (!encodeChar(TextEncoding::Gb18030, cp, shown)) shown = "?";
    throw EncodingError::about("The character " + codePointName(cp) + " (" + shown +
                                   ") at byte offset " + std::to_string(offset) +
                                   " cannot be written in " + std::string(encodingName(output)),
                               offset);
}

}  // namespace tesmadil
