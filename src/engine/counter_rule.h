#pragma once
// The rules that move the visit counter and each arm's step counter on by
// one move: a counter above the bound is set back to its start before it
// advances; at its cycle end it starts again at its start; otherwise it
// counts up by one. The careful moves apply next(); the plain moves count
// up by one until next_event(), which is worked out from the same two
// rules, so that a rule changed here changes both.
#include "engine/parameters.h"
#include "models/int16.h"

namespace gyro {

// A counter above this is set back before it advances.
inline constexpr u16 counter_bound = 65000;

class CounterRule {
 public:
  // The visit counter (start: the arm count), and a step counter in plain
  // mode (start: the period, cycle end: ten times it).
  static constexpr CounterRule with_cycle_end(u16 start, u16 cycle_end) { return {start, true, cycle_end}; }
  // A step counter in offset mode: only the guard bounds it.
  static constexpr CounterRule without_cycle_end(u16 start) { return {start, false, 0}; }
  constexpr CounterRule() : CounterRule(0, false, 0) {}

  constexpr u16 start() const { return start_; }

  constexpr bool guard_acts(u16 value) const { return value > counter_bound; }
  constexpr bool cycle_ends(u16 value) const { return has_cycle_end_ && value == cycle_end_; }
  // Whether either rule acts on this value.
  constexpr bool acts_at(u16 value) const { return guard_acts(value) || cycle_ends(value); }

  // The counter's value after one move from `value`.
  constexpr u16 next(u16 value) const {
    const u16 guarded = guard_acts(value) ? start_ : value;
    return cycle_ends(guarded) ? start_ : add16u(guarded, 1);
  }

  // The first value from `value` on, counting up by one, at which a rule
  // acts: `value` itself, or the cycle end when the counter meets it before
  // the guard, or else the first value that the guard acts on. Counting up
  // never wraps on the way, since every value above the bound is guarded.
  constexpr u16 next_event(u16 value) const {
    if (acts_at(value)) return value;
    if (has_cycle_end_ && cycle_end_ > value && !guard_acts(cycle_end_)) return cycle_end_;
    return first_guarded;
  }

  static constexpr u16 first_guarded = counter_bound + 1u;

 private:
  constexpr CounterRule(u16 start, bool has_cycle_end, u16 cycle_end)
      : start_(start), has_cycle_end_(has_cycle_end), cycle_end_(cycle_end) {}

  u16 start_;
  bool has_cycle_end_;
  u16 cycle_end_;
};

// The visit counter's rules: it starts at the arm count, and its cycle
// ends at ten times the arm count, in offset mode offset passes later.
constexpr CounterRule visit_counter_rule(const PictureParameters& parameters) {
  const i16 ten_arms = mul16(10, parameters.num_arms);
  const i16 cycle_end = is_offset_mode(parameters.ch) ? add16(ten_arms, parameters.offset) : ten_arms;
  return CounterRule::with_cycle_end(as_unsigned(parameters.num_arms), as_unsigned(cycle_end));
}

// A step counter's rules: it starts at the period; plain mode starts it
// again at ten times the period, and in offset mode only the guard bounds
// it.
constexpr CounterRule step_counter_rule(bool offset_mode, i16 period) {
  return offset_mode ? CounterRule::without_cycle_end(as_unsigned(period))
                     : CounterRule::with_cycle_end(as_unsigned(period), as_unsigned(mul16(10, period)));
}

}  // namespace gyro
