#include "core/GbkCodec.h"

#include <iconv.h>

#include <cerrno>

namespace tesmadil::gbk {
namespace {

// "GBK" in glibc is code page 936 for every character our messages can hold.
std::string recode(std::string_view input, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        // No converter on this system: keep ASCII, mark everything else.
        std::string out(input);
        for (char& c : out) {
            if (static_cast<unsigned char>(c) >= 0x80) c = '?';
        }
        return out;
    }
    std::string out;
    out.reserve(input.size() * 2);
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    char buffer[512];
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, outPtr);
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // An invalid or unmappable sequence (or one cut short at the end): one byte of
            // input becomes one "?" and the conversion goes on after it.
            out.push_back('?');
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string fromUtf8(std::string_view utf8) {
    return recode(utf8, "GBK", "UTF-8");
}
std::string toUtf8(std::string_view gbk) {
    return recode(gbk, "UTF-8", "GBK");
}
std::string gb18030FromUtf8(std::string_view utf8) {
    return recode(utf8, "GB18030", "UTF-8");
}
std::string gb18030ToUtf8(std::string_view gb18030) {
    return recode(gb18030, "UTF-8", "GB18030");
}

}  // namespace tesmadil::gbk
