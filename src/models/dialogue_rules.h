#pragma once
// What the dialogue accepts, and the number of arms it draws, as pure
// decisions: the dialogue asks again while a rule refuses, and anything that
// makes answers of its own (the replay tool's random lines) keeps to the
// same rules.
#include "models/int16.h"

namespace gyro {

inline constexpr i16 fewest_arms = 1;
inline constexpr i16 most_arms = 40;

// 1 is taken, although the prompt reads "(>1)".
constexpr bool accepts_detail(i16 detail) { return detail >= 1; }
// A divisor of 0 would put the centre nowhere.
constexpr bool accepts_origin(i16 divisor) { return divisor != 0; }
constexpr bool accepts_max_arms(i16 max_arms) { return max_arms >= fewest_arms && max_arms <= most_arms; }
constexpr bool accepts_min_arms(i16 min_arms, i16 max_arms) { return min_arms >= fewest_arms && min_arms <= max_arms; }
constexpr bool accepts_background(i16 bkcolor) { return bkcolor >= 0 && bkcolor <= 15; }

// The arm count from one random number r (0 to 32767): min_arms to
// max_arms, both taken, in 16-bit arithmetic.
constexpr i16 drawn_num_arms(i16 r, i16 min_arms, i16 max_arms) {
  const i16 choices = add16(sub16(max_arms, min_arms), 1);
  return add16(rem16(r, choices), min_arms);
}

}  // namespace gyro
