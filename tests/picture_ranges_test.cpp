// A picture drawn as ranges of passes apart, each from the state that
// counter arithmetic gives for its first pass, and laid over one another:
// the same picture as the passes one after another draw, on lines that meet
// the rules' boundaries within the passes drawn.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "harness.h"
#include "backends/memory/test_doubles.h"
#include "engine/arm_table.h"
#include "engine/chain_at_pass.h"
#include "engine/draw.h"
#include "engine/parameters.h"
#include "engine/picture_ranges.h"
#include "engine/program_state.h"
#include "picture_diff.h"
#include "services/graphics.h"
#include "services/installed_backends.h"

namespace gyro {
namespace {

struct Line {
  const char* name;
  char ch;
  i16 offset;
  i16 detail;
  std::vector<i16> divisors;
  // Pass counts where the line meets a rule, besides its visit cycle ends.
  std::vector<std::uint64_t> boundaries = {};
};

void PrintTo(const Line& line, std::ostream* os) { *os << line.name; }

std::vector<i16> forty_divisors() {
  std::vector<i16> divisors;
  for (i16 d = 2; d <= 40; ++d) divisors.push_back(d);
  divisors.push_back(2);
  return divisors;
}

constexpr std::uint64_t picture_passes = 70000;
const unsigned worker_counts[] = {1, 2, 3, 7, 16};

class PictureRanges : public ::testing::TestWithParam<Line> {
 protected:
  void SetUp() override { install_backends(memory.backends(polls_per_look_in_real_use)); }
  void TearDown() override { release_backends(); }

  // The line on the reference surface, centre (319, 239), its arms at their
  // start.
  static void set_up(const Line& line) {
    testing::start_on_the_reference_surface();
    picture.ch = line.ch;
    picture.offset = line.offset;
    picture.detail = line.detail;
    picture.num_arms = static_cast<i16>(line.divisors.size());
    arms.num = as_unsigned(picture.num_arms);
    for (std::size_t k = 0; k < line.divisors.size(); ++k) set_up_arm(static_cast<int>(k), line.divisors[k]);
  }

  // Where the ranges of every worker count begin, and the line's own
  // boundaries with the passes on either side.
  static std::set<std::uint64_t> pass_counts(const Line& line) {
    std::set<std::uint64_t> counts{0, 1, 2, 27, 28, 29, 30, picture_passes};
    for (const unsigned workers : worker_counts) {
      for (const std::uint64_t start : range_starts(picture_passes, workers)) counts.insert(start);
    }
    for (const std::uint64_t boundary : line.boundaries) {
      for (const std::uint64_t count : {boundary - 1, boundary, boundary + 1}) counts.insert(count);
    }
    return counts;
  }

  MemoryBackends memory;
};

::testing::AssertionResult same_chain(const ArmTable& expected, const ArmTable& actual, int arms_used) {
  if (actual.num != expected.num) {
    return ::testing::AssertionFailure() << "visit counter " << actual.num << ", expected " << expected.num;
  }
  for (int k = 0; k < arms_used; ++k) {
    const auto i = static_cast<std::size_t>(k);
    if (actual.count_num[i] != expected.count_num[i] || actual.n[i] != expected.n[i] ||
        actual.x[i] != expected.x[i] || actual.y[i] != expected.y[i]) {
      return ::testing::AssertionFailure()
             << "arm " << k << ": step counter " << actual.count_num[i] << ", step " << actual.n[i] << ", at ("
             << actual.x[i] << ", " << actual.y[i] << "); expected " << expected.count_num[i] << ", "
             << expected.n[i] << ", (" << expected.x[i] << ", " << expected.y[i] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

// The state at the first pass of every range, and at the line's boundaries,
// as the passes one after another leave it.
TEST_P(PictureRanges, TheStateAtAnyPassIsTheStateThePassesReach) {
  const Line& line = GetParam();
  set_up(line);
  const ArmTable start = arms;
  std::uint64_t drawn = 0;
  for (const std::uint64_t count : pass_counts(line)) {
    draw_passes(static_cast<unsigned>(count - drawn));
    drawn = count;
    EXPECT_TRUE(same_chain(arms, chain_after(picture, start, count), picture.num_arms)) << "after " << count << " passes";
  }
}

// The merged picture of 1, 2, 3, 7 and 16 ranges, each drawn from the state
// of its first pass, is the sequential picture, and the last range ends
// where the passes one after another end.
TEST_P(PictureRanges, RangesLaidOverOneAnotherAreThePicture) {
  const Line& line = GetParam();
  set_up(line);
  const ArmTable start = arms;
  draw_passes(static_cast<unsigned>(picture_passes));
  const ArmTable sequential_end = arms;
  const auto sequential = std::make_unique<Surface>(graphics_surface());

  for (const unsigned workers : worker_counts) {
    SCOPED_TRACE(std::to_string(workers) + " ranges");
    set_up(line);
    lay_out_tables_for_ranges(picture, start);
    fill_tables_for_ranges(picture, 0, 1);
    const std::vector<std::uint64_t> starts = range_starts(picture_passes, workers);
    auto merged = std::make_unique<Surface>(graphics_surface());
    std::vector<std::uint8_t> pixels(merged->pixels().begin(), merged->pixels().end());
    ArmTable chain;
    for (unsigned w = 0; w < workers; ++w) {
      const std::uint64_t end = w + 1 < workers ? starts[w + 1] : picture_passes;
      chain = range_start(picture, start, starts[w]);
      const auto range = std::make_unique<RangePicture>();
      draw_range(picture, chain, end - starts[w], *range);
      lay_over(*range, pixels.data(), 0, Surface::height);
    }
    EXPECT_TRUE(same_chain(sequential_end, chain, picture.num_arms)) << "at the end of the last range";
    EXPECT_TRUE(testing::same_picture(sequential->pixels(), testing::Picture{pixels.data(), pixels.size()}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, PictureRanges,
    ::testing::Values(
        // The visit cycle's end each 28 passes, arm 0 twice in a row there.
        Line{"plain cycle ends", 'n', 0, 1, {2, 3, 5}},
        // Each arm the pivot of the other's next move.
        Line{"two arms", 'n', 0, 3, {4, 8}},
        // Ends each 29 passes; the step counters run on to the guard.
        Line{"offset cycle ends", 'y', 1, 1, {2, 3, 5}},
        // A cycle end below the arm count: the visit guard at pass 64999.
        Line{"visit guard", 'y', -28, 1, {2, 3, 5}, {64998, 64999}},
        // 319 steps: the step counter meets the guard on move 64683.
        Line{"step guard, offset mode", 'y', 5, 1, {2}, {64682, 64683}},
        // 6699 steps, whose tenfold wraps below them: the guard on move 58303.
        Line{"step guard, plain mode above period 6500", 'n', 0, 21, {2}, {58302, 58303}},
        // Period -32679 (32857 steps): the guard on move 32145.
        Line{"period wrapping past 32767", 'n', 0, 103, {2}, {32144, 32145}},
        Line{"period 0 beside an arm that turns", 'n', 0, 4096, {39, 2}},
        Line{"offset -9 x arms", 'y', -27, 2, {5, 7, 9}},
        // Cycle ends at 32797: each 32795 passes.
        Line{"offset 32767", 'y', 32767, 1, {2, 3, 5}, {32794, 32795, 65589, 65590}},
        Line{"forty arms at detail 200", 'n', 0, 200, forty_divisors()},
        Line{"forty arms at detail 200, offset mode", 'y', 3, 200, forty_divisors()}),
    [](const ::testing::TestParamInfo<Line>& info) { return testing::test_name(info.param.name); });

}  // namespace
}  // namespace gyro
