#include "core/form/FailureText.h"

#include <gtest/gtest.h>

#include "support/Gbk.h"

namespace tesmadil {
namespace {

using test::G;

struct Case {
    std::string message;
    std::string shown;
    friend void PrintTo(const Case& c, std::ostream* os) {
        *os << ::testing::PrintToString(c.message);
    }
};

class DefaultHandlerText : public ::testing::TestWithParam<Case> {};

TEST_P(DefaultHandlerText, AppendsFullStopAfterCharactersSortingAfterIt) {
    EXPECT_EQ(defaultHandlerText(GetParam().message), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Endings, DefaultHandlerText,
    ::testing::Values(Case{"'abc' is not a valid integer value",
                           "'abc' is not a valid integer value."},
                      Case{"", ""}, Case{"done.", "done."}, Case{"trail ", "trail "},
                      Case{"(x)", "(x)"}, Case{"slash/", "slash/."}, Case{"n0", "n0."},
                      Case{"minus-", "minus-"}, Case{G("出现未知错误"), G("出现未知错误") + "."},
                      // The last character is found by the walk: here the final "." is the
                      // second byte of a two-byte character, which sorts after ".".
                      Case{"\xB0.", "\xB0.."}, Case{"a\xB0", "a\xB0."}));

}  // namespace
}  // namespace tesmadil
