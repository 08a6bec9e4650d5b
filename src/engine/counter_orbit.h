#pragma once
// The values that a counter takes, move after move, from any value, by its
// rules alone: a few runs of values counting up by one, the last of them
// repeating for ever. What a counter reaches after any number of moves,
// without the moves.
#include <array>
#include <cstdint>

#include "engine/counter_rule.h"
#include "models/int16.h"

namespace gyro {

class CounterOrbit {
 public:
  CounterOrbit(const CounterRule& rule, u16 from);

  // The counter after `moves` moves.
  u16 value_after(std::uint64_t moves) const;

  // Of the values that the first `moves` moves start from, how many leave
  // `remainder` when divided by `divisor` (not 0).
  std::uint64_t count_with_remainder(std::uint64_t moves, u16 divisor, u16 remainder) const;

  // Moves before the values repeat, and then in each turn of them.
  std::uint64_t lead_moves() const { return lead_moves_; }
  std::uint64_t loop_moves() const { return loop_moves_; }

 private:
  // Values first to last, counting up by one; never wraps, as every value
  // above the bound is a rule's.
  struct Run {
    u16 first;
    u16 last;
    std::uint64_t length() const { return std::uint64_t{last} - first + 1u; }
  };
  static std::uint64_t with_remainder_below(std::uint32_t end, u16 divisor, u16 remainder);
  static std::uint64_t with_remainder_in(Run run, std::uint64_t taken, u16 divisor, u16 remainder);

  // After the first run, each starts where a rule sent the counter: its
  // start, or one above it. So a run repeats by the fourth.
  std::array<Run, 4> runs_{};
  unsigned runs_used_ = 0;
  unsigned loop_from_ = 0;
  std::uint64_t lead_moves_ = 0;
  std::uint64_t loop_moves_ = 0;
};

}  // namespace gyro
