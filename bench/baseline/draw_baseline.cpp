// The stepping loop as it stood at commit 2c55ce5, before the work on the
// chains of three to five arms and on many cores, kept for the benchmarks
// to draw beside today's in the same run. Only its names differ.
#include "baseline/draw_baseline.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/arm_table.h"
#include "engine/draw.h"
#include "engine/parameters.h"
#include "services/graphics.h"
#include "services/keys.h"

namespace gyro::baseline {
namespace {

// A pixel offset is the product truncated toward zero; |product| <= 32768.
i16 truncate_to_i16(double product) { return wrap_i16(static_cast<std::int32_t>(product)); }

// Advances a remainder by one, as its counter advances by one.
constexpr u16 next_remainder(u16 remainder, u16 divisor) {
  return remainder + 1u == divisor ? u16{0} : static_cast<u16>(remainder + 1u);
}

// The period read as signed. The same division every time the arm moves,
// so it is done once: the quotient is the same double either way.
double degrees_per_step(i16 period) { return 360.0 / period; }

// The one expression every offset comes from, whether it is drawn at once
// or kept in a table.
[[gnu::always_inline]] inline ArmOffset offset_of_step(i16 radius, double degrees_per_step, i16 step) {
  const double angle = degrees_per_step * add16(step, 1);
  const double theta = angle * 3.14159 / 180.0;
  return {truncate_to_i16(radius * std::cos(theta)), truncate_to_i16(radius * std::sin(theta))};
}

// An arm's offset depends on its radius, its period and the step alone, so
// each step's trigonometry is done once, on its first visit, and every
// later visit reads it back. The arms' tables stand one after the other,
// each as long as its period read as unsigned: the steps that the arms
// visit at the same time then stay close together in the cache.
//
// The storage is one static array for the largest chain: the program
// allocates nothing, and the pages that no step reaches are never touched,
// so the resident memory is what the picture uses. The steps of an arm are
// visited in order from step 0, so a count of filled steps says which
// entries hold their offset, and nothing needs to be cleared first.
class OffsetTables {
 public:
  static constexpr std::size_t capacity = std::size_t{max_arm_count} * 65535u;

  // Lays the tables out for arms 0 to num_arms - 1 as the arm table holds
  // them, keeping what is filled when they are laid out for them already.
  void fit(u16 num_arms) {
    if (fits(num_arms)) return;
    std::uint32_t next = 0;
    for (u16 k = 0; k < num_arms; ++k) {
      radius_[k] = arms.radius[k];
      period_[k] = arms.count[k];
      base_[k] = next;
      filled_[k] = 0;
      next += as_unsigned(arms.count[k]);
    }
    laid_out_ = num_arms;
    used_ = next;
  }

  void forget() { laid_out_ = 0; }

  ArmOffset* entries() { return entries_.data(); }
  std::uint32_t base(u16 k) const { return base_[k]; }
  u16 filled(u16 k) const { return filled_[k]; }
  void set_filled(u16 k, u16 filled) { filled_[k] = filled; }
  std::size_t bytes_used() const { return std::size_t{used_} * sizeof(ArmOffset); }

 private:
  bool fits(u16 num_arms) const {
    if (num_arms > laid_out_) return false;
    for (u16 k = 0; k < num_arms; ++k) {
      if (radius_[k] != arms.radius[k] || period_[k] != arms.count[k]) return false;
    }
    return true;
  }

  std::array<ArmOffset, capacity> entries_;
  std::array<i16, max_arm_count> radius_{};
  std::array<i16, max_arm_count> period_{};
  std::array<std::uint32_t, max_arm_count> base_{};
  std::array<u16, max_arm_count> filled_{};
  u16 laid_out_ = 0;
  std::uint32_t used_ = 0;
};

OffsetTables tables;

// What a pass needs of one arm, in 32 bytes. The step of the arm's next
// move is carried along as its counter changes instead of divided anew: on
// the pass's critical path a division costs more than all the rest of its
// integer work.
struct Lane {
  ArmOffset* table;    // the arm's offsets by step
  // The step of the next move in the low half, and in the high half the
  // plain moves left before a careful one: a plain move takes one from
  // the high half and adds one to the low half in a single subtraction.
  std::uint32_t moves;
  // `moves` after the last careful move, and the step that move drew. When
  // plain moves came after it, the step drawn last is the one before the
  // step of the next move, and need not be stored on every pass.
  std::uint32_t careful_moves;
  i16 n;
  u16 period;          // read as unsigned
  u16 count_target;    // the step counter at the next careful move
  u16 filled;          // steps below this are in the table
  u16 count_event;     // the step counter's next value that a rule acts on
  i16 color;
  i16 end_x;
  i16 end_y;
};

static_assert(sizeof(Lane) <= 32, "a lane is at most half a cache line");

constexpr std::uint32_t one_move = 0xFFFF;  // one move fewer left, one step on

constexpr u16 step_of(std::uint32_t moves) { return static_cast<u16>(moves); }
constexpr u16 moves_left(std::uint32_t moves) { return static_cast<u16>(moves >> 16); }
// moves_left(moves) != 0, in one comparison.
constexpr bool has_plain_moves(std::uint32_t moves) { return moves > 0xFFFFu; }

// A remainder set back to 0 when it reaches its divisor.
constexpr unsigned wrap_at(unsigned next, unsigned divisor) { return next == divisor ? 0u : next; }

// What only the careful moves need of an arm.
struct LaneRules {
  double degrees_per_step;
  u16 steps_end;  // plain mode sets the step counter back here
  i16 radius;
};

// The next value of a counter, counting up by one from `value`, at which
// a rule acts: the value itself when it is above the bound (the guard),
// otherwise the cycle end when the counter will meet it, otherwise the
// first value above the bound.
constexpr u16 next_event(u16 value, u16 cycle_end) {
  if (value > counter_bound) return value;
  if (value <= cycle_end && cycle_end <= counter_bound) return cycle_end;
  return counter_bound + 1u;
}

// Passes over a copy of the arms' state, laid out for them and written back
// to the arm table once when they end.
//
// Nearly every pass meets no rule: no guard, no cycle end and no step met
// for the first time. Such a plain move only advances the two counters by
// one and reads a table. How many plain moves are left before a rule acts
// is known ahead, for the visit counter and for each arm, so one test
// tells them apart; every other move goes the careful way, rule by rule.
class Stepping {
 public:
  Stepping() {
    offset_mode_ = is_offset_mode(picture.ch);
    num_arms_ = as_unsigned(picture.num_arms);
    // Plain mode ends each cycle at ten times its start; offset mode ends
    // the visit cycle offset passes later.
    const i16 ten_arms = mul16(10, picture.num_arms);
    cycle_end_ = as_unsigned(offset_mode_ ? add16(ten_arms, picture.offset) : ten_arms);
    set_visits(arms.num);
    // A cycle end between the arm count and the bound is met again and
    // again, cycle_visits_ passes after the counter starts again.
    cycle_restarts_plainly_ = num_arms_ <= cycle_end_ && cycle_end_ <= counter_bound;
    cycle_visits_ = static_cast<unsigned>(cycle_end_ - num_arms_);
    arm_ = arms.num % num_arms_;
    centre_x_ = picture.x_origin;
    centre_y_ = picture.y_origin;
    lanes_used_ = num_arms_ < max_arm_count ? num_arms_ : u16{max_arm_count};
    tables.fit(lanes_used_);
    for (u16 k = 0; k < lanes_used_; ++k) {
      Lane& lane = lanes_[k];
      LaneRules& rules = rules_[k];
      rules.degrees_per_step = degrees_per_step(arms.count[k]);
      rules.steps_end = as_unsigned(mul16(10, arms.count[k]));
      rules.radius = arms.radius[k];
      lane.table = tables.entries() + tables.base(k);
      lane.filled = tables.filled(k);
      lane.period = as_unsigned(arms.count[k]);
      const u16 count_num = arms.count_num[k];
      set_moves(lane, rules, count_num, lane.period == 0 ? u16{0} : static_cast<u16>(count_num % lane.period));
      lane.n = arms.n[k];
      lane.color = arm_color(as_signed(k), picture.maxcolor, picture.bkcolor);
      lane.end_x = arms.x[k];
      lane.end_y = arms.y[k];
    }
  }

  // Up to count passes; false when one read Esc.
  bool passes(unsigned count) {
    bool went_on;
    if (num_arms_ == 1) {
      went_on = offset_mode_ ? run<true, true>(count) : run<false, true>(count);
    } else {
      went_on = offset_mode_ ? run<true, false>(count) : run<false, false>(count);
    }
    write_back();
    return went_on;
  }

 private:
  // Where the passes stand: the lane of the next move and its pivot, and
  // the visits before the visit counter meets a rule. Most passes move the
  // arm after the one before, whose end point was just drawn: the chain of
  // end points then runs through registers rather than through memory.
  struct Cursor {
    Lane* first;
    Lane* end;
    Lane* lane;
    i16 pivot_x;
    i16 pivot_y;
    unsigned visits_left;
  };

  template <bool one_arm>
  [[gnu::always_inline]] void place_and_plot(Cursor& at, Lane& moving, ArmOffset offset) const {
    const i16 end_x = add16(at.pivot_x, offset.dx);
    const i16 end_y = sub16(at.pivot_y, offset.dy);
    moving.end_x = end_x;
    moving.end_y = end_y;
    if constexpr (!one_arm) {
      if (at.lane == &moving + 1) [[likely]] {
        at.pivot_x = end_x;
        at.pivot_y = end_y;
      } else {
        at.pivot_x = pivot_x_of(static_cast<unsigned>(at.lane - at.first));
        at.pivot_y = pivot_y_of(static_cast<unsigned>(at.lane - at.first));
      }
    }
    putpixel(end_x, end_y, moving.color);
  }

  // Both counters advance by one, and the step's offset is in the table.
  template <bool one_arm, bool ends_cycle>
  [[gnu::always_inline]] void plain_move(Cursor& at) const {
    Lane& moving = *at.lane;
    if constexpr (ends_cycle) {
      at.lane = at.first;
    } else if constexpr (!one_arm) {
      at.lane = at.lane + 1 == at.end ? at.first : at.lane + 1;
    }
    const std::uint32_t moves = moving.moves;
    const u16 step = step_of(moves);
    std::uint32_t next = moves - one_move;
    if (step_of(next) == moving.period) next -= moving.period;
    moving.moves = next;
    place_and_plot<one_arm>(at, moving, moving.table[step]);
  }

  // A plain move but for its step, met for the first time: the one cosine
  // and sine of the step, kept in the table when it is the next to fill.
  template <bool one_arm>
  [[gnu::always_inline]] void first_visit_move(Cursor& at) const {
    Lane& moving = *at.lane;
    const unsigned i = one_arm ? 0u : static_cast<unsigned>(&moving - at.first);
    if constexpr (!one_arm) at.lane = at.lane + 1 == at.end ? at.first : at.lane + 1;
    const u16 step = step_of(moving.moves);
    const LaneRules& rules = rules_[i];
    const ArmOffset offset = offset_of_step(rules.radius, rules.degrees_per_step, as_signed(step));
    moving.n = as_signed(step);
    const u16 count_num = add16u(moving.count_target, 1);
    if (step == moving.filled && step + 1u < moving.period && count_num != moving.count_event) [[likely]] {
      // The table fills on: the next step is the next first visit.
      moving.table[step] = offset;
      ++moving.filled;
      moving.count_target = count_num;
      moving.moves = moving.careful_moves = step + 1u;
    } else {
      if (step == moving.filled) {
        moving.table[step] = offset;
        ++moving.filled;
      }
      set_moves_to_event(moving, count_num, static_cast<u16>(wrap_at(step + 1u, moving.period)));
    }
    place_and_plot<one_arm>(at, moving, offset);
  }

  // Up to count passes whose polls are sure to find no key, and so are not
  // made: runs of visits that meet no rule, each run ended by a cycle end
  // that starts the next cycle plainly. Stops before a move that goes the
  // careful way. A call of its own that can never give the browser its
  // turn: the web page's machinery that saves and restores the call stack
  // around a turn leaves it untouched.
  template <bool one_arm>
  [[gnu::noinline]] unsigned quiet_passes(Cursor& cursor, unsigned count) const {
    Cursor at = cursor;
    unsigned left = count;
    while (left != 0) {
      const unsigned run_length = std::min(left, at.visits_left);
      unsigned to_go = run_length;
      for (; to_go != 0; --to_go) {
        if (has_plain_moves(at.lane->moves)) [[likely]] {
          plain_move<one_arm, false>(at);
        } else {
          if (!only_the_table_misses(*at.lane)) break;
          first_visit_move<one_arm>(at);
        }
      }
      at.visits_left -= run_length - to_go;
      left -= run_length - to_go;
      if (to_go != 0 || left == 0) break;
      // The visits are used up: the end of a visit cycle, met by a plain
      // move of its arm, starts the next cycle at arm 0.
      if (!restarts_at_cycle_end() || !has_plain_moves(at.lane->moves)) break;
      plain_move<one_arm, true>(at);
      at.visits_left = cycle_visits_;
      --left;
    }
    cursor = at;
    return count - left;
  }

  template <bool offset_mode, bool one_arm>
  bool run(unsigned count) {
    Lane* const first = lanes_.data();
    Cursor at{first, first + num_arms_, first + (one_arm ? 0u : arm_), pivot_x_of(arm_), pivot_y_of(arm_),
              visits_left_};

    const auto move_by_the_rules = [&]() {
      Lane& moving = *at.lane;
      const unsigned i = one_arm ? 0u : static_cast<unsigned>(&moving - first);
      unsigned arm = i;
      visits_left_ = at.visits_left;
      const ArmOffset offset = careful_move<offset_mode, one_arm>(rules_[i], moving, arm);
      at.visits_left = visits_left_;
      if constexpr (!one_arm) at.lane = first + arm;
      place_and_plot<one_arm>(at, moving, offset);
    };
    // A pass that polls first, the move being of any kind. Only a pass
    // with a key has to look for Esc after its move.
    const auto polled_pass = [&]() {
      const i16 answer = KeyEvent();
      if (at.visits_left == 0) {
        if (restarts_at_cycle_end() && has_plain_moves(at.lane->moves)) {
          plain_move<one_arm, true>(at);
          at.visits_left = cycle_visits_;
        } else {
          move_by_the_rules();
        }
      } else if (has_plain_moves(at.lane->moves)) {
        plain_move<one_arm, false>(at);
        --at.visits_left;
      } else if (only_the_table_misses(*at.lane)) {
        first_visit_move<one_arm>(at);
        --at.visits_left;
      } else {
        move_by_the_rules();
      }
      if (as_unsigned(answer) == ESC) stopped_ = true;
    };

    // Nearly every poll is sure to find no key: runs of passes without a
    // poll, each followed by one pass that polls.
    unsigned left = count;
    while (left != 0) {
      if constexpr (one_arm) {
        const Remaining remaining = plain_moves_of_one_arm({left, at.visits_left});
        left = remaining.passes;
        at.visits_left = remaining.visits;
        if (stopped_ || left == 0) break;
      }
      if (const unsigned quiet = std::min(left, quiet_polls()); quiet != 0) {
        const unsigned done = quiet_passes<one_arm>(at, quiet);
        count_quiet_polls(done);
        left -= done;
        if (left == 0) break;
      }
      polled_pass();
      --left;
      if (stopped_) break;
    }
    visits_left_ = at.visits_left;
    arm_ = one_arm ? u16{0} : static_cast<u16>(at.lane - first);
    return !stopped_;
  }

  struct Remaining {
    unsigned passes;
    unsigned visits;
  };

  // The plain moves of a chain of one arm, stopping before a move that is
  // not plain: runs of quiet passes, each followed by a pass that polls.
  Remaining plain_moves_of_one_arm(Remaining remaining) {
    while (remaining.passes != 0) {
      const unsigned quiet = std::min(remaining.passes, quiet_polls());
      const Remaining after_quiet = one_arm_moves<false>({quiet, remaining.visits});
      const unsigned done = quiet - after_quiet.passes;
      count_quiet_polls(done);
      remaining = {remaining.passes - done, after_quiet.visits};
      if (after_quiet.passes != 0 || remaining.passes == 0) return remaining;
      const Remaining after_poll = one_arm_moves<true>({1, remaining.visits});
      if (after_poll.passes != 0) return remaining;
      remaining = {remaining.passes - 1u, after_poll.visits};
      if (stopped_) return remaining;
    }
    return remaining;
  }

  // The plain moves of a chain of one arm, its state in locals: the same
  // arm moves in every pass, and through memory each pass would wait for
  // the one before. Stops before a move that is not plain. Without polls,
  // a loop with no call that could give the browser its turn, as in
  // quiet_passes.
  template <bool polls>
  [[gnu::noinline]] Remaining one_arm_moves(Remaining remaining) {
    Lane& arm = lanes_[0];
    std::uint32_t moves = arm.moves;
    unsigned passes = remaining.passes;
    unsigned visits = remaining.visits;
    if (!has_plain_moves(moves)) return remaining;
    const u16 period = arm.period;
    const ArmOffset* const table = arm.table;
    const i16 color = arm.color;
    i16 end_x = arm.end_x;
    i16 end_y = arm.end_y;
    while (passes != 0 && has_plain_moves(moves)) {
      if (visits == 0) {
        if (!restarts_at_cycle_end()) break;
        visits = cycle_visits_ + 1u;  // this pass ends the cycle
      }
      const i16 answer = polls ? KeyEvent() : i16{0};
      --passes;
      --visits;
      const u16 step = step_of(moves);
      moves -= one_move;
      if (step_of(moves) == period) moves -= period;
      const ArmOffset offset = table[step];
      end_x = add16(centre_x_, offset.dx);
      end_y = sub16(centre_y_, offset.dy);
      putpixel(end_x, end_y, color);
      if (as_unsigned(answer) == ESC) [[unlikely]] {
        stopped_ = true;
        break;
      }
    }
    arm.moves = moves;
    arm.end_x = end_x;
    arm.end_y = end_y;
    return {passes, visits};
  }

  // Arm 0 turns about the centre, every other arm about the end point of
  // the arm before it.
  i16 pivot_x_of(unsigned arm) const { return arm == 0 ? centre_x_ : lanes_[arm - 1u].end_x; }
  i16 pivot_y_of(unsigned arm) const { return arm == 0 ? centre_y_ : lanes_[arm - 1u].end_y; }

  // Whether the visit counter's next event is a cycle end after which the
  // counter starts again with no other rule.
  bool restarts_at_cycle_end() const { return cycle_restarts_plainly_ && visit_target_ == cycle_end_; }

  u16 num() const { return static_cast<u16>(visit_target_ - visits_left_); }
  void set_visits(u16 num) {
    visit_target_ = next_event(num, cycle_end_);
    visits_left_ = visit_target_ - num;
  }

  static u16 count_num(const Lane& lane) { return static_cast<u16>(lane.count_target - moves_left(lane.moves)); }
  // The plain moves left: until the step counter meets a rule, or, while
  // the table is not full, until the first step not in it.
  void set_moves(Lane& lane, const LaneRules& rules, u16 count_num, u16 step) const {
    // In offset mode the step counter runs on to the bound.
    lane.count_event = next_event(count_num, offset_mode_ ? u16{counter_bound + 1u} : rules.steps_end);
    set_moves_to_event(lane, count_num, step);
  }
  static void set_moves_to_event(Lane& lane, u16 count_num, u16 step) {
    u16 left = static_cast<u16>(lane.count_event - count_num);
    if (step >= lane.filled) {
      left = 0;
    } else if (lane.filled != lane.period) {
      left = std::min(left, static_cast<u16>(lane.filled - step));
    }
    lane.count_target = static_cast<u16>(count_num + left);
    lane.moves = std::uint32_t{left} << 16 | step;
    lane.careful_moves = lane.moves;
  }
  // With no plain move left, whether the arm's step counter still meets
  // no rule: then only the step is missing from the table.
  static bool only_the_table_misses(const Lane& lane) {
    return (lane.count_target != lane.count_event) & (lane.period != 0);
  }

  static i16 step_drawn_last(const Lane& lane) {
    if (lane.moves == lane.careful_moves) return lane.n;
    const u16 step = step_of(lane.moves);
    return as_signed(step == 0 ? static_cast<u16>(lane.period - 1u) : static_cast<u16>(step - 1u));
  }

  // A move rule by rule: the counters' guards, the cycle ends, and a step
  // not in the table yet.
  template <bool offset_mode, bool one_arm>
  [[gnu::always_inline]] ArmOffset careful_move(const LaneRules& rules, Lane& lane, unsigned& arm) {
    const u16 step = step_of(lane.moves);
    u16 count_num = Stepping::count_num(lane);
    u16 num = this->num();
    u16 next_step = step;
    // A counter above the bound is set back before it advances.
    if (count_num > counter_bound) {
      count_num = lane.period;
      next_step = 0;
    }
    if (num > counter_bound) {
      num = num_arms_;
      arm = 0;
    }
    if (num == cycle_end_) {
      num = num_arms_;
      arm = 0;
    } else {
      num = add16u(num, 1);
      if constexpr (!one_arm) arm = next_remainder(static_cast<u16>(arm), num_arms_);
    }
    if (!offset_mode && count_num == rules.steps_end) {
      count_num = lane.period;
      next_step = 0;
    } else {
      count_num = add16u(count_num, 1);
      // Set back to a period of 65535, the counter wraps to 0, and so does
      // its remainder; otherwise the remainder follows the counter.
      next_step = count_num == 0 ? u16{0} : next_remainder(next_step, lane.period);
    }
    set_visits(num);
    const ArmOffset offset = offset_of(rules, lane, step);
    set_moves(lane, rules, count_num, next_step);
    return offset;
  }

  // An arm whose period is 0 does not turn: its step stays, and its end
  // point stays on its pivot.
  static ArmOffset offset_of(const LaneRules& rules, Lane& lane, u16 step) {
    if (lane.period == 0) return {0, 0};
    lane.n = as_signed(step);
    if (step < lane.filled) return lane.table[step];
    const ArmOffset offset = first_visit(rules.radius, rules.degrees_per_step, step);
    // An arm's steps come in order from step 0, so the entries filled are
    // the steps below a count.
    if (step == lane.filled) {
      lane.table[step] = offset;
      lane.filled = add16u(lane.filled, 1);
    }
    return offset;
  }

  // The trigonometry of a step not in the table yet, out of the passes' way.
  [[gnu::noinline]] static ArmOffset first_visit(i16 radius, double degrees_per_step, u16 step) {
    return offset_of_step(radius, degrees_per_step, as_signed(step));
  }

  void write_back() const {
    arms.num = num();
    for (u16 k = 0; k < lanes_used_; ++k) {
      const Lane& lane = lanes_[k];
      arms.count_num[k] = count_num(lane);
      arms.n[k] = step_drawn_last(lane);
      arms.x[k] = lane.end_x;
      arms.y[k] = lane.end_y;
      tables.set_filled(k, lane.filled);
    }
  }

  bool offset_mode_;
  bool stopped_ = false;
  u16 num_arms_;
  u16 cycle_end_;
  // The visit counter is visit_target_ - visits_left_.
  u16 visit_target_;
  unsigned visits_left_;
  bool cycle_restarts_plainly_;
  unsigned cycle_visits_;
  u16 arm_;  // the visit counter % num_arms_
  u16 lanes_used_;
  i16 centre_x_;
  i16 centre_y_;
  std::array<Lane, max_arm_count> lanes_{};
  std::array<LaneRules, max_arm_count> rules_{};
};

}  // namespace

void forget_offset_tables() { tables.forget(); }

bool draw_passes(unsigned count) { return Stepping{}.passes(count); }

}  // namespace gyro::baseline
