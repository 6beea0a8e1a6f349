/*
 * Turns the integer text of the interval field and batch cursor into an int32, and writes integers
 * back as decimal text. parseIntegerText skips spaces and one sign, then picks hexadecimal or
 * decimal by the prefix, and throws ConvertError carrying the whole text on any bad character,
 * empty number or out-of-range value. decimalText gives the digits that parseIntegerText reads
 * back for any int32.
 */
#include "core/form/IntegerText.h"

#include "core/Errors.h"

namespace tesmadil {
namespace {

// Gives the digit's value 0-15, or -1 for any other byte, which the hex loop turns into a failure.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::int32_t parseIntegerText(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;

    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }

    const auto fail = [&]() -> std::int32_t { throw ConvertError(std::string(text)); };
    std::string_view rest = text.substr(pos);
    if (rest.empty()) return fail();

    std::size_t hexStart = 0;
    if (rest[0] == '$' || rest[0] == 'x' || rest[0] == 'X') {
        hexStart = 1;
    } else if (rest.size() >= 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X')) {
        hexStart = 2;
    }

    if (hexStart > 0) {
        std::string_view digits = rest.substr(hexStart);
        if (digits.empty()) return fail();
        std::uint32_t value = 0;
        int significant = 0;
        for (char c : digits) {
            const int digit = hexDigitValue(c);
            if (digit < 0) return fail();
            // Leading zeros are not counted, so "$000000FF" passes while "$100000000", with nine
            // significant digits, fails.
            if (significant > 0 || digit != 0) ++significant;
            if (significant > 8) return fail();
            value = (value << 4) | static_cast<std::uint32_t>(digit);
        }
        // The 32 bits are read as a signed value; the sign then negates it, wrapping as
        // 32-bit arithmetic does ("-$80000000" stays -2147483648).
        if (negative) value = 0u - value;
        return static_cast<std::int32_t>(value);
    }

    std::int64_t magnitude = 0;
    for (char c : rest) {
        if (c < '0' || c > '9') return fail();
        magnitude = magnitude * 10 + (c - '0');
        // The check runs after every digit, so the int64 never overflows. 2147483648 is let
        // through only for "-2147483648"; the positive case is rejected once the sign is applied.
        if (magnitude > 2147483648LL) return fail();
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > 2147483647LL) return fail();
    return static_cast<std::int32_t>(value);
}

std::string decimalText(std::int64_t value) {
    return std::to_string(value);
}

}  // namespace tesmadil
