/*
 * Builds the number digit by digit, checking the upper bound before each step.
 */
#include "models/whole_number.h"

namespace gyro {

std::optional<std::uint64_t> whole_number(std::string_view text, std::uint64_t low, std::uint64_t high) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    // With high 255 and value 25, digit 5 passes (250 / 10 is 25), but 6 fails (249 / 10 is 24).
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // value * 10 + digit > high, asked without computing it.
    if (digit > high || value > (high - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value < low) return std::nullopt;
  return value;
}

}  // namespace gyro
