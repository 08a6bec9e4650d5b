#pragma once
// Summary lines made as the program makes them (--random): answers drawn
// within what the dialogue accepts and within ranges worth exploring, a
// clock second for the program's seed, and then the program's own draws of
// the arm count and the radius divisors. So each line is one the program
// could have printed, and the same seed gives the same lines on any machine.
#include <cstdint>
#include <string>

#include "models/int16.h"
#include "replay/lines/summary_line.h"

namespace gyro::replay {

inline constexpr std::uint64_t most_random_lines = 10'000;
inline constexpr std::uint64_t largest_seed = 4'294'967'295;

// The answers to the dialogue's questions, as a user would type them.
struct Answers {
  i16 detail = 1;
  char ch = 'n';
  i16 offset = 0;  // offset mode only
  i16 xnum = 2;
  i16 ynum = 2;
  i16 max_arms = 1;
  i16 min_arms = 1;
  i16 minradius = 2;
  i16 maxradius = 2;
  i16 bkcolor = 0;
};

struct RandomPicture {
  Answers answers;
  // The low 16 bits of the clock's seconds when the program started: the
  // seed of its generator.
  u16 clock = 0;
  SummaryLine line;
};

// The ranges the answers are drawn from (the manual page lists them); every
// value in them is one the dialogue accepts. Wider ones are legal but seldom
// worth a look: a detail of thousands draws for hours, forty arms or tiny
// radii a speck.
namespace random_ranges {
inline constexpr int least_detail = 1;
inline constexpr int most_detail = 5;
inline constexpr int least_offset = 1;
inline constexpr int most_offset = 20;
// At least two arms: one arm alone only draws a circle; past five the
// figures blur into discs.
inline constexpr int least_arms = 2;
inline constexpr int most_arms = 5;
// Radius divisors after the dialogue's own examples (2, 3, 4 for the
// largest radius), the smallest radius between maxx/10 and maxx/80.
inline constexpr int least_maxradius = 2;
inline constexpr int most_maxradius = 4;
inline constexpr int least_minradius = 10;
inline constexpr int most_minradius = 80;
}  // namespace random_ranges

// Picture `index` (from 0) of the seed's sequence; it does not depend on
// how many are asked for, so that the first K of a seed are always the same.
// Uses the engine's state: not while a picture is being drawn.
RandomPicture random_picture(std::uint32_t seed, std::uint64_t index);

// The summary line the program prints for these answers, started at this
// clock: the generator seeded with it, the arm count drawn as the dialogue
// draws it, the radius divisors by the arm table's own filling. The answers
// must be ones the dialogue accepts. Uses the engine's state, as above.
SummaryLine program_line(const Answers& answers, u16 clock);

// Told on standard error when the seed was not given.
std::string seed_note(std::uint32_t seed);

}  // namespace gyro::replay
