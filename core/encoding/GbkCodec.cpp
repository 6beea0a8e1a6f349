#include "core/encoding/GbkCodec.h"

#include "core/encoding/TextCodec.h"

namespace tesmadil::gbk {
namespace {

// With the program's own tables, so that messages read the same on every platform. A byte
// that starts no character of the source becomes one "?", and a character the target cannot
// hold becomes one "?": a message always comes out, if lossy.
std::string recode(std::string_view input, TextEncoding from, TextEncoding to) {
    std::string out;
    out.reserve(input.size() * 2);
    while (!input.empty()) {
        const DecodedChar c = decodeChar(from, input);
        if (c.status != DecodedChar::Ok) {
            out += '?';
            input.remove_prefix(1);
            continue;
        }
        if (!encodeChar(to, c.codePoint, out)) out += '?';
        input.remove_prefix(c.length);
    }
    return out;
}

}  // namespace

std::string fromUtf8(std::string_view utf8) {
    return recode(utf8, TextEncoding::Utf8, TextEncoding::Gbk);
}
std::string toUtf8(std::string_view gbk) {
    return recode(gbk, TextEncoding::Gbk, TextEncoding::Utf8);
}
std::string gb18030FromUtf8(std::string_view utf8) {
    return recode(utf8, TextEncoding::Utf8, TextEncoding::Gb18030);
}
std::string gb18030ToUtf8(std::string_view gb18030) {
    return recode(gb18030, TextEncoding::Gb18030, TextEncoding::Utf8);
}

}  // namespace tesmadil::gbk
