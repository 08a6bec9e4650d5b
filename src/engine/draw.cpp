#include "engine/draw.h"

#include <cmath>

#include "control/key_event.h"
#include "engine/arm_table.h"
#include "engine/parameters.h"
#include "platform/console.h"
#include "platform/graphics.h"

namespace gyro {
namespace {

// A pixel offset is the product truncated toward zero; |product| <= 32768.
i16 truncate_to_i16(double product) { return wrap_i16(static_cast<std::int32_t>(product)); }

// Plain mode ends each cycle at ten times its start; offset mode ends the
// visit cycle offset passes later and lets step counters run to the bound.
void advance_counters(u16 i) {
  if (is_offset_mode(picture.ch)) {
    const u16 cycle_end = as_unsigned(add16(mul16(10, picture.num_arms), picture.offset));
    arms.num = arms.num == cycle_end ? as_unsigned(picture.num_arms) : add16u(arms.num, 1);
    arms.count_num[i] = add16u(arms.count_num[i], 1);
    return;
  }
  const u16 cycle_end = as_unsigned(mul16(10, picture.num_arms));
  arms.num = arms.num == cycle_end ? as_unsigned(picture.num_arms) : add16u(arms.num, 1);
  const u16 steps_end = as_unsigned(mul16(10, arms.count[i]));
  arms.count_num[i] = arms.count_num[i] == steps_end ? as_unsigned(arms.count[i]) : add16u(arms.count_num[i], 1);
}

}  // namespace

ArmOffset arm_offset(i16 radius, i16 period, i16 step) {
  const double angle = (360.0 / period) * add16(step, 1);
  const double theta = angle * 3.14159 / 180.0;
  return {truncate_to_i16(radius * cos(theta)), truncate_to_i16(radius * sin(theta))};
}

bool draw_pass() {
  const i16 answer = KeyEvent();
  const u16 i = arms.num % as_unsigned(picture.num_arms);
  const u16 period = as_unsigned(arms.count[i]);
  // An arm whose period is 0 does not turn: its step stays 0 and its end
  // point stays on its pivot.
  if (period != 0) arms.n[i] = as_signed(static_cast<u16>(arms.count_num[i] % period));
  if (arms.count_num[i] > counter_bound) arms.count_num[i] = period;
  if (arms.num > counter_bound) arms.num = as_unsigned(picture.num_arms);
  advance_counters(i);

  const ArmOffset offset = period == 0 ? ArmOffset{0, 0} : arm_offset(arms.radius[i], arms.count[i], arms.n[i]);
  const i16 pivot_x = i == 0 ? picture.x_origin : arms.x[i - 1u];
  const i16 pivot_y = i == 0 ? picture.y_origin : arms.y[i - 1u];
  arms.x[i] = add16(pivot_x, offset.dx);
  arms.y[i] = sub16(pivot_y, offset.dy);
  putpixel(arms.x[i], arms.y[i], arm_color(as_signed(i), picture.maxcolor, picture.bkcolor));
  return as_unsigned(answer) != ESC;
}

void draw() {
  while (draw_pass()) {
  }
}

}  // namespace gyro
