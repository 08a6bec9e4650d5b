#pragma once
// The arm table: seven parallel arrays, one entry per arm, and the visit
// counter that decides which arm moves next.
#include <array>

#include "models/int16.h"

namespace gyro {

inline constexpr int max_arm_count = 40;

struct ArmTable {
  std::array<i16, max_arm_count> rad_num{};    // radius divisor: radius = maxx / rad_num
  std::array<i16, max_arm_count> count{};      // period: steps per revolution
  std::array<i16, max_arm_count> n{};          // step within the revolution
  std::array<i16, max_arm_count> radius{};     // arm length in pixels
  std::array<i16, max_arm_count> x{};          // end point
  std::array<i16, max_arm_count> y{};
  std::array<u16, max_arm_count> count_num{};  // step counter, from one revolution on
  u16 num = 0;                                 // visit counter
};

inline ArmTable arms;

// Fills entries 0 to num_arms - 1 from the picture parameters and maxx,
// drawing one random number per arm, arm 0 first.
void initialize_arrays();
// Arm k from its radius divisor, which must not be 0: its radius, period and
// step counter from maxx and detail, its end point and step at 0.
void set_up_arm(int k, i16 divisor);

// The spread of radius divisors, minradius + 1 - maxradius.
constexpr i16 radius_spread(i16 minradius, i16 maxradius) { return sub16(add16(minradius, 1), maxradius); }

// Whether these radius answers can give a division by zero: a spread of 0,
// or a radius divisor (maxradius plus a remainder of the spread) that can
// wrap to 0.
bool radius_answers_divide_by_zero(i16 minradius, i16 maxradius);

}  // namespace gyro
