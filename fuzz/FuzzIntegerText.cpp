// Integer text against a second reading of the same rule built on std::from_chars.
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "core/Errors.h"
#include "core/form/IntegerText.h"

namespace {

// Leading spaces, an optional sign, then decimal digits, or hex digits after 0x, 0X, $, x or X;
// nullopt where parseIntegerText must refuse.
std::optional<std::int32_t> reference(std::string_view text) {
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.substr(0, prefix.size()) == prefix) {
            text.remove_prefix(prefix.size());
            base = 16;
            break;
        }
    }
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        const bool digit = c >= '0' && c <= '9';
        const bool hex = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!digit && !(base == 16 && hex)) return std::nullopt;
    }
    if (base == 16) {
        // Leading zeros do not count toward the 8-digit limit: "00000000FF" reads as 255; all
        // zeros leave npos, clamped to the size, and value 0.
        const std::size_t zeros = std::min(text.find_first_not_of('0'), text.size());
        if (text.size() - zeros > 8) return std::nullopt;
        std::uint32_t value = 0;
        if (zeros < text.size())
            std::from_chars(text.data() + zeros, text.data() + text.size(), value, 16);
        // Hex wraps at 32 bits: "FFFFFFFF" gives -1, and "-1" in hex is 0u - 1, also -1.
        return static_cast<std::int32_t>(negative ? 0u - value : value);
    }
    // Read in 64 bits so that a value out of the 32-bit range is refused by the check below, not
    // wrapped; 20 digits or more fail from_chars itself.
    std::int64_t value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (result.ec != std::errc()) return std::nullopt;
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 40));
    std::optional<std::int32_t> parsed;
    try {
        parsed = tesmadil::parseIntegerText(text);
    } catch (const tesmadil::ConvertError& error) {
        // what() is a C string, so a NUL in the text ends the message there.
        const std::string expected = "'" + text + "' is not a valid integer value";
        if (std::string(error.what()) != expected.c_str()) std::abort();
    }
    // A refusal leaves parsed empty, which must meet the reference's nullopt.
    if (parsed != reference(text)) std::abort();
    // An accepted value's decimal text must parse back to that value.
    if (parsed && tesmadil::parseIntegerText(tesmadil::decimalText(*parsed)) != *parsed)
        std::abort();
    return 0;
}
