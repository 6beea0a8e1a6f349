#include "core/encoding/CodePointName.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

namespace {

struct Named {
    std::uint32_t cp;
    const char* name;
};

class CodePointNames : public testing::TestWithParam<Named> {};

TEST_P(CodePointNames, AsMessagesWriteThem) {
    EXPECT_EQ(tesmadil::codePointName(GetParam().cp), GetParam().name);
}

// Four digits at least, upper case, and as many as a code point beyond the BMP needs.
INSTANTIATE_TEST_SUITE_P(Table, CodePointNames,
                         testing::Values(Named{0x0, "U+0000"}, Named{0x41, "U+0041"},
                                         Named{0x4E2D, "U+4E2D"}, Named{0xFEFF, "U+FEFF"},
                                         Named{0x1F600, "U+1F600"}, Named{0x10FFFF, "U+10FFFF"}));

}  // namespace
