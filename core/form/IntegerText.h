#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tesmadil {

// Integer text, as typed into the interval field and held by the batch cursor: optional
// leading spaces (0x20 only), one optional sign directly before the number, then decimal
// digits or a hexadecimal number introduced by "$", "x", "X", "0x" or "0X" (at most eight
// significant digits, read as a signed 32-bit value). Nothing may follow. Anything else
// throws ConvertError with the text as given.
std::int32_t parseIntegerText(std::string_view text);

// Plain decimal digits, "-" for negative values, no leading zeros, "0" for zero.
std::string decimalText(std::int64_t value);

}  // namespace tesmadil
