#include "engine/draw.h"

#include <array>
#include <cmath>

#include "engine/arm_table.h"
#include "engine/parameters.h"
#include "platform/graphics.h"
#include "platform/keys.h"

namespace gyro {
namespace {

// A pixel offset is the product truncated toward zero; |product| <= 32768.
i16 truncate_to_i16(double product) { return wrap_i16(static_cast<std::int32_t>(product)); }

// Advances a remainder by one, as its counter advances by one.
constexpr u16 next_remainder(u16 remainder, u16 divisor) {
  return remainder + 1u == divisor ? u16{0} : static_cast<u16>(remainder + 1u);
}

// What the passes need beside the arm table: the values that stay fixed
// while the chain is drawn, and the two remainders of each pass (which arm
// moves, and its step within the revolution), carried along as their
// counters change instead of divided anew: on the pass's critical path a
// division costs more than all the rest of its integer work.
class Stepping {
 public:
  Stepping() {
    offset_mode_ = is_offset_mode(picture.ch);
    num_arms_ = as_unsigned(picture.num_arms);
    // Plain mode ends each cycle at ten times its start; offset mode ends
    // the visit cycle offset passes later.
    const i16 ten_arms = mul16(10, picture.num_arms);
    cycle_end_ = as_unsigned(offset_mode_ ? add16(ten_arms, picture.offset) : ten_arms);
    arm_ = arms.num % num_arms_;
    for (u16 k = 0; k < num_arms_ && k < max_arm_count; ++k) {
      const u16 period = as_unsigned(arms.count[k]);
      steps_end_[k] = as_unsigned(mul16(10, arms.count[k]));
      step_[k] = period == 0 ? u16{0} : static_cast<u16>(arms.count_num[k] % period);
      color_[k] = arm_color(as_signed(k), picture.maxcolor, picture.bkcolor);
      degrees_per_step_[k] = degrees_per_step(arms.count[k]);
    }
  }

  [[gnu::always_inline]] bool pass() {
    const i16 answer = KeyEvent();
    const u16 i = arm_;
    const u16 period = as_unsigned(arms.count[i]);
    // An arm whose period is 0 does not turn: its step stays 0 and its end
    // point stays on its pivot.
    if (period != 0) arms.n[i] = as_signed(step_[i]);
    const i16 step = arms.n[i];
    guard_counters(i, period);
    advance_counters(i, period);

    const ArmOffset offset =
        period == 0 ? ArmOffset{0, 0} : arm_offset_inline(arms.radius[i], degrees_per_step_[i], step);
    const i16 pivot_x = i == 0 ? picture.x_origin : arms.x[i - 1u];
    const i16 pivot_y = i == 0 ? picture.y_origin : arms.y[i - 1u];
    arms.x[i] = add16(pivot_x, offset.dx);
    arms.y[i] = sub16(pivot_y, offset.dy);
    putpixel(arms.x[i], arms.y[i], color_[i]);
    return as_unsigned(answer) != ESC;
  }

  // The period read as signed. The same division every time the arm moves,
  // so it is done once: the quotient is the same double either way.
  static double degrees_per_step(i16 period) { return 360.0 / period; }

  [[gnu::always_inline]] static ArmOffset arm_offset_inline(i16 radius, double degrees_per_step, i16 step) {
    const double angle = degrees_per_step * add16(step, 1);
    const double theta = angle * 3.14159 / 180.0;
    return {truncate_to_i16(radius * std::cos(theta)), truncate_to_i16(radius * std::sin(theta))};
  }

 private:
  // A counter above the bound is set back before it advances.
  [[gnu::always_inline]] void guard_counters(u16 i, u16 period) {
    if (arms.count_num[i] > counter_bound) {
      arms.count_num[i] = period;
      step_[i] = 0;
    }
    if (arms.num > counter_bound) {
      arms.num = num_arms_;
      arm_ = 0;
    }
  }

  // In offset mode the step counter runs on to the bound.
  [[gnu::always_inline]] void advance_counters(u16 i, u16 period) {
    if (arms.num == cycle_end_) {
      arms.num = num_arms_;
      arm_ = 0;
    } else {
      arms.num = add16u(arms.num, 1);
      arm_ = next_remainder(arm_, num_arms_);
    }
    if (!offset_mode_ && arms.count_num[i] == steps_end_[i]) {
      arms.count_num[i] = period;
      step_[i] = 0;
    } else {
      arms.count_num[i] = add16u(arms.count_num[i], 1);
      step_[i] = next_remainder(step_[i], period);
    }
  }

  bool offset_mode_;
  u16 num_arms_;
  u16 cycle_end_;
  u16 arm_;                                   // arms.num % num_arms
  std::array<u16, max_arm_count> step_{};     // arms.count_num[k] % period of arm k
  std::array<u16, max_arm_count> steps_end_{};
  std::array<i16, max_arm_count> color_{};
  std::array<double, max_arm_count> degrees_per_step_{};
};

}  // namespace

ArmOffset arm_offset(i16 radius, i16 period, i16 step) {
  return Stepping::arm_offset_inline(radius, Stepping::degrees_per_step(period), step);
}

bool draw_pass() { return Stepping{}.pass(); }

bool draw_passes(unsigned count) {
  Stepping stepping;
  for (unsigned p = 0; p < count; ++p) {
    if (!stepping.pass()) return false;
  }
  return true;
}

void draw() {
  Stepping stepping;
  while (stepping.pass()) {
  }
}

}  // namespace gyro
