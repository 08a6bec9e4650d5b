/*
 * Reads a tempo from text and writes tempos and counts as text. The parser checks digits and range
 * before it builds a Tempo, so that 0, which stands for unpaced inside Tempo, is refused as a
 * rate.
 */
#include "models/tempo.h"

namespace gyro {

std::optional<Tempo> parse_tempo(std::string_view text) {
  if (text == "unpaced") return Tempo::unpaced();
  std::uint64_t unit = 1;
  if (text.ends_with('k')) unit = 1'000;
  if (text.ends_with('M')) unit = 1'000'000;
  // One suffix goes at most: "4kk" leaves "4k", which the digit check below refuses.
  if (unit != 1) text.remove_suffix(1);
  // Ten digits hold every rate up to the fastest; more cannot be one.
  if (text.empty() || text.size() > 10) return std::nullopt;
  std::uint64_t number = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    number = number * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // Cannot overflow: ten digits times a million stay below 10^16, so the range check sees the true
  // product.
  const std::uint64_t passes = number * unit;
  if (passes == 0 || passes > Tempo::fastest) return std::nullopt;
  return Tempo::per_second(static_cast<std::uint32_t>(passes));
}

std::string with_thousands(std::uint64_t count) {
  const std::string digits = std::to_string(count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A comma goes where the digits left are a multiple of three: in 12345 before index 2, with 3
    // left.
    if (i != 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

std::string tempo_text(Tempo tempo) {
  if (!tempo.paced()) return "unpaced";
  const std::uint32_t rate = tempo.passes_per_second();
  if (rate % 1'000'000 == 0) return with_thousands(rate / 1'000'000) + " M/s";
  if (rate % 1'000 == 0) return with_thousands(rate / 1'000) + " k/s";
  return with_thousands(rate) + "/s";
}

}  // namespace gyro
