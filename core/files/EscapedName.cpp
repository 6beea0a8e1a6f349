/*
 * Rewrites a name's control bytes as visible escapes, one byte at a time, looking one byte ahead
 * for the two-byte UTF-8 form of C1 characters.
 */
#include "core/files/EscapedName.h"

namespace tesmadil {
namespace {

void appendHex(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    out += "\\x";
    // High nibble first, then low: byte 0x1B gives \x1B.
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0F];
}

}  // namespace

std::string escapedName(std::string_view name) {
    std::string out;
    // The reserve is only a lower bound, since each escaped byte becomes two or four characters.
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\r') {
            out += "\\r";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            appendHex(out, byte);
        } else if (byte == 0xC2 && i + 1 < name.size() &&
                   static_cast<unsigned char>(name[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(name[i + 1]) <= 0x9F) {
            // U+0080 to U+009F: CSI (U+009B) and its kind start terminal commands.
            appendHex(out, byte);
            // The pre-increment consumes the second byte so the loop does not visit it again:
            // bytes C2 9B become \xC2\x9B.
            appendHex(out, static_cast<unsigned char>(name[++i]));
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

}  // namespace tesmadil
