#pragma once

#include <string>
#include <string_view>

#include "core/encoding/GbkCodec.h"

namespace tesmadil::test {

// Test texts are written in UTF-8 and used as the GBK bytes the program handles.
inline std::string G(std::string_view utf8) {
    return gbk::fromUtf8(utf8);
}

}  // namespace tesmadil::test
