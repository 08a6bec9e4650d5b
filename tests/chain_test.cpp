// The arm table and the stepping loop on the reference surface, centre
// (319, 239), driven pass by pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "engine/arm_table.h"
#include "engine/draw.h"
#include "engine/parameters.h"
#include "engine/program_state.h"
#include "services/graphics.h"
#include "services/installed_backends.h"
#include "services/keys.h"
#include "backends/memory/test_doubles.h"
#include "services/run_time.h"
#include "picture_diff.h"
#include "reference_pass.h"

namespace gyro {
namespace {

struct Point {
  i16 x;
  i16 y;
  bool operator==(const Point&) const = default;
};

void PrintTo(const Point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

class Chain : public ::testing::Test {
 protected:
  void SetUp() override {
    install_backends(memory.backends());
    start_afresh();
  }
  void TearDown() override { release_backends(); }

  // A blank 640 x 480 surface, centre (319, 239), plain mode at detail 1.
  void start_afresh() {
    reset_program_state();
    graphics_surface().reset();
    picture.maxx = 639;
    picture.maxy = 479;
    picture.maxcolor = 15;
    picture.x_origin = 319;
    picture.y_origin = 239;
    picture.ch = 'n';
    picture.detail = 1;
  }

  // Arms with these radius divisors, as initialize_arrays leaves them, and
  // the visit counter where drawing starts it.
  void arms_with_divisors(std::vector<i16> divisors) {
    picture.num_arms = static_cast<i16>(divisors.size());
    arms.num = as_unsigned(picture.num_arms);
    for (std::size_t k = 0; k < divisors.size(); ++k) set_up_arm(static_cast<int>(k), divisors[k]);
  }

  // Runs one pass and says which arm moved: the arm that the reference
  // pass moves from the same table, once the engine's table is seen to
  // agree with the reference's after the pass.
  int pass() {
    testing::ReferenceChain reference = testing::reference_from(arms, picture);
    const int arm = reference.pass().arm;
    draw_pass();
    EXPECT_EQ(arms.num, reference.num);
    EXPECT_EQ(arms.count_num[static_cast<unsigned>(arm)], reference.count_num[static_cast<unsigned>(arm)]);
    EXPECT_EQ(end_point(arm), (Point{reference.x[static_cast<unsigned>(arm)], reference.y[static_cast<unsigned>(arm)]}));
    return arm;
  }
  Point end_point(int arm) const { return {arms.x[arm], arms.y[arm]}; }
  std::vector<int> arms_moved(int passes) {
    std::vector<int> moved;
    for (int p = 0; p < passes; ++p) moved.push_back(pass());
    return moved;
  }

  MemoryBackends memory;
};

TEST_F(Chain, OneArmOfDivisorTwoTracesItsCircle) {
  arms_with_divisors({2});
  const std::map<int, Point> expected = {
      {1, {637, 233}}, {160, {1, 242}}, {319, {637, 239}}, {2872, {637, 233}}, {2873, {637, 233}}};
  int lowest_y = 0;
  std::vector<int> passes_above;
  for (int p = 1; p <= 2873; ++p) {
    pass();
    const Point point = end_point(0);
    if (const auto it = expected.find(p); it != expected.end()) {
      EXPECT_EQ(point, it->second) << "pass " << p;
    }
    if (p <= 319 && point.y < 0) passes_above.push_back(p);
    if (point.y < lowest_y) lowest_y = point.y;
  }
  ASSERT_FALSE(passes_above.empty());
  EXPECT_EQ(passes_above.front(), 44);
  EXPECT_EQ(passes_above.back(), 116);
  EXPECT_EQ(passes_above.size(), 116u - 44u + 1u);
  EXPECT_EQ(lowest_y, -79);
  EXPECT_EQ(graphics_surface().at(637, 233), 1) << "arm 0 is drawn in colour 1";
}

TEST_F(Chain, TwoArmsOfDivisorsFourAndEightAtDetailThree) {
  picture.detail = 3;
  arms_with_divisors({4, 8});
  EXPECT_EQ(arms.count[0], 477);
  EXPECT_EQ(arms.count[1], 237);
  const Point expected[] = {{477, 237}, {555, 235}, {477, 235}, {555, 231}};
  for (const Point& point : expected) {
    const int arm = pass();
    EXPECT_EQ(end_point(arm), point);
  }
}

// Three arms of one divisor: which arm each pass moves, over two cycles.
struct VisitCycle {
  char ch;
  i16 offset;
  int cycle;                   // passes before the counter starts again
  std::array<int, 3> per_arm;  // moves of each arm in one cycle
  // Where an arm moves twice in a row: the second pass, and the arm.
  std::vector<std::pair<int, int>> repeats;
};

void PrintTo(const VisitCycle& c, std::ostream* os) { *os << c.ch << " offset " << c.offset; }

class VisitCycles : public Chain, public ::testing::WithParamInterface<VisitCycle> {};

TEST_P(VisitCycles, OfThreeArms) {
  const VisitCycle& c = GetParam();
  picture.ch = c.ch;
  picture.offset = c.offset;
  arms_with_divisors({40, 40, 40});
  const std::vector<int> moved = arms_moved(2 * c.cycle);
  const std::vector<int> first(moved.begin(), moved.begin() + c.cycle);
  const std::vector<int> second(moved.begin() + c.cycle, moved.end());
  EXPECT_EQ(first, second);
  std::array<int, 3> per_arm{};
  for (const int arm : first) ++per_arm[static_cast<std::size_t>(arm)];
  EXPECT_EQ(per_arm, c.per_arm);
  std::vector<std::pair<int, int>> repeats;
  for (std::size_t p = 1; p < moved.size(); ++p) {
    if (moved[p] == moved[p - 1]) repeats.emplace_back(static_cast<int>(p), moved[p]);
  }
  EXPECT_EQ(repeats, c.repeats);
}

INSTANTIATE_TEST_SUITE_P(Chain, VisitCycles,
                         ::testing::Values(
                             // Arm 0 moves twice where the cycle starts again.
                             VisitCycle{'n', 0, 28, {10, 9, 9}, {{28, 0}}},
                             VisitCycle{'y', 2, 30, {10, 10, 10}, {}},
                             VisitCycle{'y', 1, 29, {10, 10, 9}, {}}));

TEST_F(Chain, AnOffsetOfMinusNineTimesTheArmsMovesOnlyArmZero) {
  picture.ch = 'Y';
  picture.offset = -27;
  arms_with_divisors({40, 40, 40});
  for (const int arm : arms_moved(100)) EXPECT_EQ(arm, 0);
}

TEST_F(Chain, TheVisitCounterIsSetBackAbove65000) {
  picture.ch = 'y';
  picture.offset = -28;  // a cycle end below the arm count is never met
  arms_with_divisors({40, 40, 40});
  arms.num = 64999;
  const std::vector<int> moved = arms_moved(4);
  EXPECT_EQ(moved, (std::vector<int>{64999 % 3, 65000 % 3, 65001 % 3, 1}));
  EXPECT_EQ(arms.num, 5);
}

TEST_F(Chain, AStepCounterIsSetBackAbove65000) {
  picture.ch = 'y';
  picture.offset = 5;
  arms_with_divisors({2});
  arms.count_num[0] = 65000;
  std::vector<int> steps;
  for (int p = 0; p < 3; ++p) {
    pass();
    steps.push_back(arms.n[0]);
  }
  EXPECT_EQ(steps, (std::vector<int>{65000 % 319, 65001 % 319, 1}));
  EXPECT_EQ(arms.count_num[0], 321);
}

TEST_F(Chain, ColoursOfFortyArms) {
  // Arm k on maximum colour 15: colours 1 to 15 in turn, with 15 taking the
  // place of 0; on background 15, 14 takes the place of 15.
  const i16 on_black[40] = {1, 1, 2, 3, 4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 1, 2, 3, 4,
                            5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 1,  2,  3,  4,  5,  6, 7, 8, 9};
  const i16 on_white[40] = {1, 1, 2, 3, 4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 14, 1, 2, 3, 4,
                            5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14, 1,  2,  3,  4,  5,  6, 7, 8, 9};
  for (i16 arm = 0; arm < 40; ++arm) {
    EXPECT_EQ(arm_color(arm, 15, 0), on_black[arm]) << "arm " << arm << " on 0";
    EXPECT_EQ(arm_color(arm, 15, 15), on_white[arm]) << "arm " << arm << " on 15";
  }
  EXPECT_EQ(arm_color(3, 3, 3), 2);
  EXPECT_EQ(arm_color(7, 3, 0), 1);
}

TEST_F(Chain, ThePassThatReadsEscStillMovesAndPlots) {
  arms_with_divisors({2});
  memory.terminal.keys_at_poll[1] = {'a', 'b', ESC, 'c'};
  EXPECT_TRUE(draw_pass());
  EXPECT_TRUE(draw_pass());
  EXPECT_FALSE(draw_pass());
  EXPECT_EQ(arms.count_num[0], 322) << "three moves";
  EXPECT_EQ(keyboard().size(), 1u) << "the key after Esc is still waiting";
  keyboard().reset();
  arms_with_divisors({2});
  memory.terminal.keys_at_poll[memory.terminal.polls + 1] = {ESC};
  draw();
  EXPECT_EQ(arms.count_num[0], 320) << "draw returns after the pass that read Esc";
}

TEST_F(Chain, PeriodsWrapAtSixteenBits) {
  picture.detail = 103;
  arms_with_divisors({2});
  EXPECT_EQ(arms.count[0], -32679);
  EXPECT_EQ(arms.count_num[0], 32857);
  pass();
  EXPECT_EQ(arms.n[0], 0);
  // The angle reads the period as signed: one step is 360 / -32679 degrees,
  // just below the x axis, where the offset 318.99... truncates to 318.
  EXPECT_EQ(end_point(0), (Point{637, 239}));
  const ArmOffset offset = arm_offset(319, -32679, 0);
  EXPECT_EQ(offset.dx, 318);
  EXPECT_EQ(offset.dy, 0);
}

TEST_F(Chain, AnArmWithPeriodZeroStaysOnItsPivot) {
  picture.detail = 4096;
  arms_with_divisors({39, 4});  // radius 16: 16 x 4096 wraps to 0
  EXPECT_EQ(arms.radius[0], 16);
  EXPECT_EQ(arms.count[0], 0);
  const std::vector<int> moved = arms_moved(2 * 19);
  EXPECT_EQ(std::count(moved.begin(), moved.end(), 0), 2 * 10) << "the visit cycle is unchanged";
  EXPECT_EQ(end_point(0), (Point{319, 239}));
  EXPECT_EQ(arms.n[0], 0);
  EXPECT_EQ(graphics_surface().at(319, 239), 1);
}

TEST_F(Chain, TheTableDrawsOneDivisorPerArmWithinTheSpread) {
  // Seed 1234: the maximum radius plus a remainder of the spread, arm 0 first.
  struct Case {
    i16 minradius, maxradius, lowest, highest;
    std::array<i16, 30> divisors;
  } cases[] = {
      {40, 2, 2, 40, {32, 2, 4, 32, 19, 34, 16, 25, 10, 36, 33, 35, 4, 11, 19,
                      6, 30, 2, 15, 26, 14, 16, 23, 39, 37, 10, 40, 22, 5, 29}},
      {2, 40, 40, 76, {64, 54, 60, 48, 61, 75, 70, 58, 61, 66, 55, 73, 62, 40, 41,
                       70, 43, 42, 64, 67, 72, 63, 64, 69, 68, 51, 55, 69, 59, 66}},
      {7, 7, 7, 7, {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7}},
      {900, 640, 640, 900, {691, 802, 714, 775, 762, 867, 840, 717, 714, 761, 770, 748, 753, 841, 819,
                            827, 746, 784, 881, 826, 655, 735, 640, 674, 645, 843, 843, 819, 691, 862}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.minradius << " " << c.maxradius);
    reset_program_state();
    picture.maxx = 639;
    picture.detail = 1;
    picture.num_arms = 30;
    picture.minradius = c.minradius;
    picture.maxradius = c.maxradius;
    srand(1234);
    initialize_arrays();
    for (int k = 0; k < 30; ++k) {
      EXPECT_EQ(arms.rad_num[k], c.divisors[static_cast<std::size_t>(k)]) << "arm " << k;
      EXPECT_GE(arms.rad_num[k], c.lowest);
      EXPECT_LE(arms.rad_num[k], c.highest);
      EXPECT_EQ(arms.radius[k], 639 / arms.rad_num[k]);
      EXPECT_EQ(arms.count[k], arms.radius[k]);
      EXPECT_EQ(arms.count_num[k], as_unsigned(arms.count[k]));
    }
    for (int k = 30; k < 40; ++k) EXPECT_EQ(arms.rad_num[k], 0);
  }
}

TEST(RadiusAnswers, ThoseThatCouldDivideByZeroAreKnown) {
  struct Case {
    i16 minradius, maxradius;
    bool divides_by_zero;
  } cases[] = {
      {40, 2, false}, {2, 40, false},  {5, 6, true},          {5, 0, true},   {5, -3, true},
      {-10, -5, false}, {-6, -5, true}, {-4, -5, false}, {0, -3, true},      {32767, 1, false}, {-32768, 32767, false},
      {32767, -32768, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(radius_answers_divide_by_zero(c.minradius, c.maxradius), c.divides_by_zero)
        << c.minradius << " " << c.maxradius;
  }
}

// draw_passes carries the arm choice and each arm's step from pass to pass;
// draw_pass works them out anew by division. Both must leave the same table
// and picture, across the guards and the wrapped periods too.
TEST_F(Chain, CarriedRemaindersAgreeWithDivisionAcrossGuardsAndWraps) {
  struct Case {
    const char* name;
    char ch;
    i16 offset;
    i16 detail;
    std::vector<i16> divisors;
    u16 num;
    u16 count_num;
  } cases[] = {
      {"plain, visit counter near the bound", 'n', 0, 1, {2, 3, 5}, 64990, 0},
      {"offset below the arm count", 'y', -28, 1, {2, 3, 5}, 64990, 0},
      {"offset step counters near the bound", 'Y', 7, 2, {4, 9}, 0, 64995},
      {"period above 6500 in plain mode", 'n', 0, 21, {2, 1}, 0, 65000},
      {"negative divisors and periods", 'n', 0, 3, {-2, -7, 4}, 0, 0},
      {"a period wrapping to zero", 'y', 3, 4096, {39, 2}, 0, 0},
      {"radius 319 at detail 103", 'N', 0, 103, {2, 5}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto start = [&] {
      start_afresh();
      picture.ch = c.ch;
      picture.offset = c.offset;
      picture.detail = c.detail;
      arms_with_divisors(c.divisors);
      if (c.num != 0) arms.num = c.num;
      if (c.count_num != 0) arms.count_num.fill(c.count_num);
    };
    constexpr int passes = 3000;
    start();
    for (int p = 0; p < passes; ++p) draw_pass();
    const ArmTable one_by_one = arms;
    const std::array<std::uint8_t, Surface::width * Surface::height> picture_one_by_one = graphics_surface().pixels();
    start();
    draw_passes(passes);
    EXPECT_EQ(arms.num, one_by_one.num);
    EXPECT_EQ(arms.count_num, one_by_one.count_num);
    EXPECT_EQ(arms.n, one_by_one.n);
    EXPECT_EQ(arms.x, one_by_one.x);
    EXPECT_EQ(arms.y, one_by_one.y);
    EXPECT_TRUE(testing::same_picture(picture_one_by_one, graphics_surface().pixels()));
  }
}

}  // namespace
}  // namespace gyro
