#include "engine/chain_at_pass.h"

#include <algorithm>
#include <array>
#include <optional>

#include "engine/counter_orbit.h"
#include "engine/counter_rule.h"
#include "engine/draw.h"

namespace gyro {
namespace {

class ChainArithmetic {
 public:
  ChainArithmetic(const PictureParameters& parameters, const ArmTable& start)
      : parameters_(parameters),
        start_(start),
        num_arms_(as_unsigned(parameters.num_arms)),
        visits_(visit_counter_rule(parameters), start.num) {
    const bool offset_mode = is_offset_mode(parameters.ch);
    for (unsigned k = 0; k < arms_used(); ++k) {
      steps_[k].emplace(step_counter_rule(offset_mode, start.count[k]), start.count_num[k]);
    }
  }

  unsigned arms_used() const { return std::min<unsigned>(num_arms_, max_arm_count); }

  ArmTable after(std::uint64_t passes) const {
    ArmTable table = start_;
    table.num = visits_.value_after(passes);
    for (unsigned k = 0; k < arms_used(); ++k) {
      const std::uint64_t moves = moves_of(k, passes);
      if (moves == 0) continue;
      table.count_num[k] = steps_[k]->value_after(moves);
      const u16 period = as_unsigned(start_.count[k]);
      if (period != 0) table.n[k] = as_signed(step_of_move(k, moves));
      const EndPoint end = end_point(k, passes);
      table.x[k] = end.x;
      table.y[k] = end.y;
    }
    return table;
  }

 private:
  struct EndPoint {
    i16 x;
    i16 y;
  };

  // How many of the first `passes` passes move arm k.
  std::uint64_t moves_of(unsigned arm, std::uint64_t passes) const {
    return visits_.count_with_remainder(passes, num_arms_, static_cast<u16>(arm));
  }

  // The step that the arm's move number `move` (from 1) draws: its step
  // counter before that move, in its period.
  u16 step_of_move(unsigned arm, std::uint64_t move) const {
    return static_cast<u16>(steps_[arm]->value_after(move - 1u) % as_unsigned(start_.count[arm]));
  }

  // The pass (from 0) of the arm's move number `move` (from 1): the least
  // pass count whose passes hold that many moves of it, less one.
  std::uint64_t pass_of_move(unsigned arm, std::uint64_t move, std::uint64_t within) const {
    std::uint64_t low = move;  // a pass moves one arm: no fewer passes hold them
    std::uint64_t high = within;
    while (low < high) {
      const std::uint64_t middle = low + (high - low) / 2u;
      if (moves_of(arm, middle) >= move) {
        high = middle;
      } else {
        low = middle + 1u;
      }
    }
    return low - 1u;
  }

  // Where arm k's end point stands after `passes` passes: as its last move
  // put it, about the end point of the arm before it as it stood before
  // that move.
  EndPoint end_point(unsigned arm, std::uint64_t passes) const {
    const std::uint64_t moves = moves_of(arm, passes);
    if (moves == 0) return {start_.x[arm], start_.y[arm]};
    const std::uint64_t pass = pass_of_move(arm, moves, passes);
    const EndPoint pivot =
        arm == 0 ? EndPoint{parameters_.x_origin, parameters_.y_origin} : end_point(arm - 1u, pass);
    const i16 period = start_.count[arm];
    const ArmOffset offset =
        period == 0 ? ArmOffset{0, 0} : arm_offset(start_.radius[arm], period, as_signed(step_of_move(arm, moves)));
    return {add16(pivot.x, offset.dx), sub16(pivot.y, offset.dy)};
  }

  const PictureParameters& parameters_;
  const ArmTable& start_;
  u16 num_arms_;
  CounterOrbit visits_;
  std::array<std::optional<CounterOrbit>, max_arm_count> steps_;
};

}  // namespace

ArmTable chain_after(const PictureParameters& parameters, const ArmTable& start, std::uint64_t passes) {
  return ChainArithmetic{parameters, start}.after(passes);
}

}  // namespace gyro
