/*
 * Checks escapedName against a table of rows, each a raw name and its expected text, run once per
 * row and named by the row's name.
 */
#include "core/files/EscapedName.h"

#include <gtest/gtest.h>

namespace tesmadil {
namespace {

struct Escape {
    const char* name;
    std::string in, out;
    // Lets gtest show a failing case by its name instead of raw bytes such as NUL or ESC.
    friend void PrintTo(const Escape& c, std::ostream* os) { *os << c.name; }
};

class EscapedName : public ::testing::TestWithParam<Escape> {};

TEST_P(EscapedName, ShowsControlCharactersAsEscapes) {
    EXPECT_EQ(escapedName(GetParam().in), GetParam().out);
}

// Both bytes of U+0085 and U+009B are escaped, while U+00A0 and invalid UTF-8 pass through
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapedName,
    ::testing::Values(
        Escape{"PlainNameStays", "/tmp/简体 a-b_c.txt", "/tmp/简体 a-b_c.txt"},
        Escape{"BackslashAndQuotesStay", "C:\\a\\\"b\".txt", "C:\\a\\\"b\".txt"},
        Escape{"NotUtf8Stays", "\xFF\xFE\xC2", "\xFF\xFE\xC2"},
        Escape{"LineBreaksAndTab", "a\nb\rc\td", "a\\nb\\rc\\td"},
        Escape{"OtherControlBytes", std::string("a\0b\x1B[2J\x7F", 8), "a\\x00b\\x1B[2J\\x7F"},
        // U+0085 (a line break to some) and U+009B (CSI); U+00A0 is a character.
        Escape{"C1InUtf8", "a\xC2\x85" "b\xC2\x9B" "c\xC2\xA0", "a\\xC2\\x85b\\xC2\\x9Bc\xC2\xA0"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tesmadil
