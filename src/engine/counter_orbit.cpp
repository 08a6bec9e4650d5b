/*
 * Walks the rule once at construction and stores the path as runs, the lead before the loop. Both
 * queries then spend the lead first and reduce the remaining moves by whole turns. Their cost thus
 * depends on the few runs, not on the moves.
 */
#include "engine/counter_orbit.h"

#include <algorithm>

namespace gyro {

CounterOrbit::CounterOrbit(const CounterRule& rule, u16 from) {
  u16 first = from;
  for (;;) {
    // Checked before storing, so a repeated start closes the loop without taking another slot.
    for (unsigned i = 0; i < runs_used_; ++i) {
      if (runs_[i].first == first) {
        loop_from_ = i;
        for (unsigned k = 0; k < runs_used_; ++k) (k < loop_from_ ? lead_moves_ : loop_moves_) += runs_[k].length();
        return;
      }
    }
    const u16 last = rule.next_event(first);
    runs_[runs_used_++] = {first, last};
    first = rule.next(last);
  }
}

u16 CounterOrbit::value_after(std::uint64_t moves) const {
  unsigned i = 0;
  if (moves >= lead_moves_) {
    // With one looping run 3 to 30, 30 moves leave 30 % 28 = 2, giving 5.
    moves = (moves - lead_moves_) % loop_moves_;
    i = loop_from_;
  }
  for (;; ++i) {
    if (moves < runs_[i].length()) return static_cast<u16>(runs_[i].first + moves);
    moves -= runs_[i].length();
  }
}

std::uint64_t CounterOrbit::with_remainder_below(std::uint32_t end, u16 divisor, u16 remainder) {
  // Counts values from 0 to end - 1: end 10, divisor 4, remainder 1 gives 2 + 1, for 1, 5 and 9.
  return end / divisor + (end % divisor > remainder ? 1u : 0u);
}

std::uint64_t CounterOrbit::with_remainder_in(Run run, std::uint64_t taken, u16 divisor, u16 remainder) {
  // Widened because the exclusive end can be 65536.
  const std::uint32_t first = run.first;
  return with_remainder_below(first + static_cast<std::uint32_t>(taken), divisor, remainder) -
         with_remainder_below(first, divisor, remainder);
}

std::uint64_t CounterOrbit::count_with_remainder(std::uint64_t moves, u16 divisor, u16 remainder) const {
  std::uint64_t count = 0;
  // Uses up moves as it counts, so each later step sees only those left.
  const auto take = [&](unsigned from, unsigned to) {
    for (unsigned i = from; i < to && moves != 0; ++i) {
      const std::uint64_t taken = std::min(moves, runs_[i].length());
      count += with_remainder_in(runs_[i], taken, divisor, remainder);
      moves -= taken;
    }
  };
  take(0, loop_from_);
  if (moves == 0) return count;
  std::uint64_t per_turn = 0;
  for (unsigned i = loop_from_; i < runs_used_; ++i) {
    per_turn += with_remainder_in(runs_[i], runs_[i].length(), divisor, remainder);
  }
  count += moves / loop_moves_ * per_turn;
  moves %= loop_moves_;
  take(loop_from_, runs_used_);
  return count;
}

}  // namespace gyro
