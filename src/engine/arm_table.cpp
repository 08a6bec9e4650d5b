#include "engine/arm_table.h"

#include <algorithm>
#include <cstdlib>

#include "engine/parameters.h"
#include "services/run_time.h"

namespace gyro {

bool radius_answers_divide_by_zero(i16 minradius, i16 maxradius) {
  const i16 spread = radius_spread(minradius, maxradius);
  if (spread == 0) return true;
  // rand() gives 0 to 32767, so the remainder takes every value from 0 to
  // the largest below: |spread| - 1, at most 32767.
  const std::int32_t largest_remainder = std::min(std::abs(std::int32_t{spread}) - 1, 32767);
  // The divisor is 0 when the remainder equals -maxradius modulo 2^16.
  const std::int32_t remainder_giving_zero = wrap_u16(-std::int32_t{maxradius});
  return remainder_giving_zero <= largest_remainder;
}

void set_up_arm(int k, i16 divisor) {
  arms.x[k] = 0;
  arms.y[k] = 0;
  arms.n[k] = 0;
  arms.rad_num[k] = divisor;
  arms.radius[k] = div16(picture.maxx, divisor);
  arms.count[k] = mul16(arms.radius[k], picture.detail);
  arms.count_num[k] = as_unsigned(arms.count[k]);
}

void initialize_arrays() {
  for (i16 k = 0; k < picture.num_arms; ++k) {
    const i16 spread = radius_spread(picture.minradius, picture.maxradius);
    const i16 r = rand();
    set_up_arm(k, add16(rem16(r, spread), picture.maxradius));
  }
}

}  // namespace gyro
