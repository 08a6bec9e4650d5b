#pragma once
// How fast the figure is drawn: a number of passes a second that the
// drawing is held to, or unpaced (as fast as the machine goes). The keys
// step through levels about four times apart, so that a few presses go from
// watching single arms move to the finished figure.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "models/int16.h"

namespace gyro {

class Tempo {
 public:
  static constexpr std::array<std::uint32_t, 10> levels = {
      250, 1'000, 4'000, 16'000, 64'000, 256'000, 1'000'000, 4'000'000, 16'000'000, 64'000'000};
  // What --tempo takes at most: far above any machine's pace.
  static constexpr std::uint32_t fastest = 1'000'000'000;

  constexpr Tempo() = default;
  static constexpr Tempo unpaced() { return Tempo{}; }
  // Any rate from 1 to fastest passes a second, not only a level.
  static constexpr Tempo per_second(std::uint32_t passes) { return Tempo{passes}; }

  constexpr bool paced() const { return passes_per_second_ != 0; }
  // 0 when unpaced.
  constexpr std::uint32_t passes_per_second() const { return passes_per_second_; }

  // One level up; above the last level, unpaced, which stays.
  constexpr Tempo faster() const {
    if (!paced()) return *this;
    for (const std::uint32_t level : levels) {
      if (level > passes_per_second_) return Tempo{level};
    }
    return unpaced();
  }
  // One level down; unpaced goes to the last level, and the slowest level
  // (or a rate below it) stays.
  constexpr Tempo slower() const {
    if (!paced()) return Tempo{levels.back()};
    for (auto level = levels.rbegin(); level != levels.rend(); ++level) {
      if (*level < passes_per_second_) return Tempo{*level};
    }
    return *this;
  }

  constexpr bool operator==(const Tempo&) const = default;

 private:
  constexpr explicit Tempo(std::uint32_t passes) : passes_per_second_(passes) {}
  std::uint32_t passes_per_second_ = 0;
};

enum class TempoStep { slower, faster };

// The tempo keys: '-' slower, '+' and '=' (the same key without Shift)
// faster; the keypad's - and + arrive as the same characters. Nothing for
// every other key.
constexpr std::optional<TempoStep> tempo_step_of(u16 code) {
  if (code == '-') return TempoStep::slower;
  if (code == '+' || code == '=') return TempoStep::faster;
  return std::nullopt;
}

constexpr Tempo stepped(Tempo tempo, TempoStep step) {
  return step == TempoStep::faster ? tempo.faster() : tempo.slower();
}

// "unpaced", or a whole number of passes a second with an optional k
// (thousands) or M (millions), as the title writes it: "250", "4k", "16M".
// Nothing for anything else, or a rate outside 1 to Tempo::fastest.
std::optional<Tempo> parse_tempo(std::string_view text);

// As the title shows it: "250/s", "4 k/s", "64 M/s", "2,500/s", "unpaced".
std::string tempo_text(Tempo tempo);

// A count with a comma between each group of three digits: 12,345.
std::string with_thousands(std::uint64_t count);

}  // namespace gyro
