#include "replay/lines/random_lines.h"

#include <algorithm>

#include "engine/arm_table.h"
#include "engine/parameters.h"
#include "engine/program_state.h"
#include "models/dialogue_rules.h"
#include "services/graphics.h"
#include "services/run_time.h"

namespace gyro::replay {
namespace {

// SplitMix64: a fixed sequence of 64-bit words from any start, the same on
// every machine (the standard library's distributions are not).
class AnswerDraws {
 public:
  explicit AnswerDraws(std::uint64_t start) : state_(start) {}

  // A whole number from low to high, both taken.
  int from(int low, int high) {
    const auto choices = static_cast<std::uint64_t>(high - low + 1);
    return low + static_cast<int>(next() % choices);
  }
  bool one_in(int n) { return from(1, n) == 1; }

 private:
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
  }
  std::uint64_t state_;
};

// Each answer is drawn again while the dialogue's rule refuses it, as the
// dialogue asks again; within the ranges it never has to.
template <typename Draw, typename Accept>
i16 answer(Draw draw, Accept accept) {
  i16 value = 0;
  do {
    value = static_cast<i16>(draw());
  } while (!accept(value));
  return value;
}

// The centre of its axis three times in four, else a third or a quarter.
int origin_divisor(AnswerDraws& draws) {
  if (!draws.one_in(4)) return 2;
  return draws.from(3, 4);
}

Answers draw_answers(AnswerDraws& draws) {
  namespace r = random_ranges;
  Answers a;
  a.detail = answer([&] { return draws.from(r::least_detail, r::most_detail); }, accepts_detail);
  a.ch = draws.one_in(2) ? 'y' : 'n';
  if (is_offset_mode(a.ch)) a.offset = static_cast<i16>(draws.from(r::least_offset, r::most_offset));
  a.xnum = answer([&] { return origin_divisor(draws); }, accepts_origin);
  a.ynum = answer([&] { return origin_divisor(draws); }, accepts_origin);
  a.max_arms = answer([&] { return draws.from(r::least_arms, r::most_arms); }, accepts_max_arms);
  a.min_arms = answer([&] { return draws.from(r::least_arms, a.max_arms); },
                      [&](i16 v) { return accepts_min_arms(v, a.max_arms); });
  do {
    a.maxradius = static_cast<i16>(draws.from(r::least_maxradius, r::most_maxradius));
    a.minradius = static_cast<i16>(draws.from(r::least_minradius, r::most_minradius));
  } while (radius_answers_divide_by_zero(a.minradius, a.maxradius));
  // Black three times in four, else a light colour, which no arm of five or
  // fewer is drawn in: no arm is lost in the background.
  a.bkcolor = answer([&] { return draws.one_in(4) ? draws.from(8, 15) : 0; }, accepts_background);
  return a;
}

}  // namespace

SummaryLine program_line(const Answers& answers, u16 clock) {
  reset_program_state();
  picture.detail = answers.detail;
  picture.ch = answers.ch;
  picture.offset = answers.offset;
  picture.xnum = answers.xnum;
  picture.ynum = answers.ynum;
  picture.minradius = answers.minradius;
  picture.maxradius = answers.maxradius;
  picture.bkcolor = answers.bkcolor;
  // In the program's order: the seed, the arm count, then one draw per arm
  // from the radius divisors' filling, which reads maxx.
  srand(clock);
  picture.num_arms = drawn_num_arms(rand(), answers.min_arms, answers.max_arms);
  picture.maxx = getmaxx();
  initialize_arrays();

  SummaryLine line;
  line.detail = picture.detail;
  line.ch = picture.ch;
  if (is_offset_mode(line.ch)) line.offset = picture.offset;
  line.xnum = picture.xnum;
  line.ynum = picture.ynum;
  line.num_arms = picture.num_arms;
  std::copy(arms.rad_num.begin(), arms.rad_num.end(), line.rad_num.begin());
  line.bkcolor = picture.bkcolor;
  reset_program_state();
  return line;
}

RandomPicture random_picture(std::uint32_t seed, std::uint64_t index) {
  // Every picture has a start of its own, so that it depends on nothing but
  // the seed and its place.
  AnswerDraws draws{std::uint64_t{seed} << 32 ^ index};
  RandomPicture made;
  made.answers = draw_answers(draws);
  made.clock = static_cast<u16>(draws.from(0, 65535));
  made.line = program_line(made.answers, made.clock);
  return made;
}

std::string seed_note(std::uint32_t seed) {
  const std::string s = std::to_string(seed);
  return "--random: seed " + s + " (--seed " + s + " makes these lines again)";
}

}  // namespace gyro::replay
