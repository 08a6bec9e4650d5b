#pragma once
// A whole number as a user types it in an option or an address: decimal
// digits alone, no sign, no spaces, no exponent.
#include <cstdint>
#include <optional>
#include <string_view>

namespace gyro {

// The number, when text is one from low to high; nothing otherwise. Leading
// zeros are allowed; a number too large for 64 bits is out of range, never
// wrapped.
std::optional<std::uint64_t> whole_number(std::string_view text, std::uint64_t low, std::uint64_t high);

}  // namespace gyro
