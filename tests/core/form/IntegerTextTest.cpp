/*
 * Checks parseIntegerText against a table of accepted texts with their values, and against
 * rejected texts that must throw ConvertError with a message quoting the text; decimalText is
 * checked for plain digits with a leading minus. The accepted cases show that leading spaces and
 * one sign are allowed and that "$", "x" or "0x" in any case start a hex value. A hex value of up
 * to 32 bits is read as an int32 bit pattern, so "$FFFFFFFF" gives -1 and "$80000000" gives the
 * minimum.
 */
#include "core/form/IntegerText.h"

#include <gtest/gtest.h>

#include "core/Errors.h"

namespace tesmadil {
namespace {

struct Accepted {
    const char* text;
    std::int32_t value;
    // Prints a case as its quoted text, so a failing instance is named by the text it parsed.
    friend void PrintTo(const Accepted& c, std::ostream* os) { *os << '"' << c.text << '"'; }
};

class IntegerTextAccepts : public ::testing::TestWithParam<Accepted> {};

TEST_P(IntegerTextAccepts, ReadsValue) {
    EXPECT_EQ(parseIntegerText(GetParam().text), GetParam().value) << GetParam().text;
}

// Leading zeros do not count toward the digit limit: "$000000001" has nine digits and is read as
// 1. Negating the hex minimum leaves it at -2147483648.
INSTANTIATE_TEST_SUITE_P(
    Forms, IntegerTextAccepts,
    ::testing::Values(Accepted{"50", 50}, Accepted{"0", 0}, Accepted{"-0", 0}, Accepted{"007", 7},
                      Accepted{"   12", 12}, Accepted{"+5", 5}, Accepted{"  -5", -5},
                      Accepted{"2147483647", 2147483647}, Accepted{"-2147483648", -2147483647 - 1},
                      Accepted{"$10", 16}, Accepted{"x1f", 31}, Accepted{"X1F", 31},
                      Accepted{"0x10", 16}, Accepted{"0XfF", 255}, Accepted{"-$10", -16},
                      Accepted{"$FFFFFFFF", -1}, Accepted{"$7FFFFFFF", 2147483647},
                      Accepted{"$80000000", -2147483647 - 1},
                      Accepted{"-$80000000", -2147483647 - 1}, Accepted{"$000000001", 1}));

class IntegerTextRejects : public ::testing::TestWithParam<const char*> {};

TEST_P(IntegerTextRejects, WithTheTextInTheMessage) {
    const std::string text = GetParam();
    try {
        parseIntegerText(text);
        FAIL() << "accepted '" << text << "'";
    } catch (const ConvertError& error) {
        EXPECT_EQ(error.what(), "'" + text + "' is not a valid integer value");
    }
}

// A trailing space, a leading tab, a sign after the hex prefix, hex wider than 32 bits, and
// decimal outside int32 all fail.
INSTANTIATE_TEST_SUITE_P(Forms, IntegerTextRejects,
                         ::testing::Values("", " ", "abc", "50 ", "5a", "+", "-", "+-5", "- 5",
                                           "\t5", "$", "0x", "x", "$G", "$100000000", "2147483648",
                                           "-2147483649", "99999999999", "1e3", "5.0", "$-5",
                                           "0x-5"));

TEST(DecimalText, PlainDigits) {
    EXPECT_EQ(decimalText(0), "0");
    EXPECT_EQ(decimalText(2553), "2553");
    EXPECT_EQ(decimalText(-42), "-42");
    // The literal is long long because 2147483648 alone does not fit an int before the minus is
    // applied.
    EXPECT_EQ(decimalText(-2147483648LL), "-2147483648");
}

}  // namespace
}  // namespace tesmadil
