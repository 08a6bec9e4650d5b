// The passes read each arm's offsets from tables filled on the first visit
// of each step. Whether a step's offset comes from the table or is computed
// at once, every pass must put its arm's end point at its pivot plus the
// offset of the step drawn, as the reference pass works it out.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "harness.h"
#include "engine/arm_table.h"
#include "engine/draw.h"
#include "engine/parameters.h"
#include "engine/program_state.h"
#include "services/graphics.h"
#include "services/installed_backends.h"
#include "backends/memory/test_doubles.h"
#include "reference_pass.h"

namespace gyro {
namespace {

struct Case {
  const char* name;
  char ch;
  i16 detail;
  std::vector<i16> divisors;
  u16 num = 0;        // the visit counter at the start, when not 0
  u16 count_num = 0;  // every step counter at the start, when not 0
  int passes = 600;
  i16 offset = 3;     // in offset mode
};

class OffsetTables : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { install_backends(memory.backends()); }
  void TearDown() override { release_backends(); }

  void start(const Case& c) {
    testing::start_on_the_reference_surface();
    picture.ch = c.ch;
    picture.offset = c.offset;
    picture.detail = c.detail;
    picture.num_arms = static_cast<i16>(c.divisors.size());
    arms.num = c.num != 0 ? c.num : as_unsigned(picture.num_arms);
    for (std::size_t k = 0; k < c.divisors.size(); ++k) {
      arms.rad_num[k] = c.divisors[k];
      arms.radius[k] = div16(picture.maxx, c.divisors[k]);
      arms.count[k] = mul16(arms.radius[k], picture.detail);
      arms.count_num[k] = c.count_num != 0 ? c.count_num : as_unsigned(arms.count[k]);
    }
  }

  // Runs the case's passes one at a time and checks each pass's end point;
  // returns the steps drawn.
  std::vector<i16> draw_checking_every_pass(const Case& c) {
    start(c);
    std::vector<i16> steps;
    for (int p = 0; p < c.passes; ++p) {
      const unsigned i = arms.num % as_unsigned(picture.num_arms);
      const i16 pivot_x = i == 0 ? picture.x_origin : arms.x[i - 1];
      const i16 pivot_y = i == 0 ? picture.y_origin : arms.y[i - 1];
      const i16 n_before = arms.n[i];
      draw_pass();
      testing::ReferenceOffset offset{0, 0};
      if (arms.count[i] == 0) {
        EXPECT_EQ(arms.n[i], n_before) << "pass " << p << ": an arm of period 0 keeps its step";
      } else {
        offset = testing::reference_offset(arms.radius[i], arms.count[i], arms.n[i]);
      }
      EXPECT_EQ(arms.x[i], add16(pivot_x, offset.dx)) << "pass " << p << ", arm " << i << ", step " << arms.n[i];
      EXPECT_EQ(arms.y[i], sub16(pivot_y, offset.dy)) << "pass " << p << ", arm " << i << ", step " << arms.n[i];
      if (::testing::Test::HasFailure()) break;
      steps.push_back(arms.n[i]);
    }
    return steps;
  }

  MemoryBackends memory;
};

// The first time through, the tables are laid out anew for the case's arms
// and filled; the second time the same steps are read from them.
TEST_P(OffsetTables, EveryEndPointIsItsPivotPlusTheOffsetOfItsStep) {
  const Case& c = GetParam();
  const std::vector<i16> filling = draw_checking_every_pass(c);
  const auto picture_filling = graphics_surface().pixels();
  const std::vector<i16> reading = draw_checking_every_pass(c);
  EXPECT_EQ(reading, filling);
  EXPECT_TRUE(graphics_surface().pixels() == picture_filling);
}

// In a long run of passes too, and from forgotten tables as from filled ones;
// with a look at every poll, and with runs of passes between looks, which
// go without polling (runs of 7 end at every point of the rules' cycles).
TEST_P(OffsetTables, ARunOfPassesDrawsAsPassesOneByOne) {
  const Case& c = GetParam();
  draw_checking_every_pass(c);
  const ArmTable one_by_one = arms;
  const auto picture_one_by_one = graphics_surface().pixels();
  for (const unsigned polls_per_look : {1u, 7u, polls_per_look_in_real_use}) {
    for (const bool forget : {true, false}) {
      SCOPED_TRACE(std::to_string(polls_per_look) + " polls a look, " + (forget ? "forgotten tables" : "filled tables"));
      install_backends(memory.backends(polls_per_look));
      if (forget) forget_offset_tables();
      start(c);
      draw_passes(static_cast<unsigned>(c.passes));
      EXPECT_EQ(arms.num, one_by_one.num);
      EXPECT_EQ(arms.count_num, one_by_one.count_num);
      EXPECT_EQ(arms.n, one_by_one.n);
      EXPECT_EQ(arms.x, one_by_one.x);
      EXPECT_EQ(arms.y, one_by_one.y);
      EXPECT_TRUE(graphics_surface().pixels() == picture_one_by_one);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OffsetTables,
    ::testing::Values(
        // Periods 15 and 7: each table ends where the next begins.
        Case{"adjacent tables, several revolutions", 'n', 1, {40, 80}},
        // One arm moves in every pass; its visit cycle ends every 10 passes.
        Case{"one arm", 'n', 1, {3}, 0, 0, 3000},
        Case{"one arm in offset mode", 'Y', 1, {3}, 0, 0, 3000},
        // A cycle end at the arm count: every pass moves arm 0.
        Case{"every pass moves arm 0", 'y', 2, {5, 7, 9}, 0, 0, 600, -27},
        // Above 6500 the plain return is never met: the guard at 65001.
        Case{"plain step counters up to the guard", 'n', 21, {2, 3}, 0, 64990},
        Case{"offset step counters up to the guard", 'y', 2, {4, 9, 40}, 0, 64995},
        Case{"visit counter up to the guard", 'n', 1, {2, 3, 5}, 64990},
        // -957 is 64579 steps read as unsigned.
        Case{"negative divisors and periods", 'n', 3, {-2, -7, 4}},
        // Period -32679 (32857 steps): from step 32760 on, steps that read as
        // negative, then the wrap to step 0.
        Case{"wrapped period across 32767 and its end", 'y', 103, {2}, 0, 32760},
        Case{"a period wrapping to zero beside a turning arm", 'n', 4096, {39, 2}},
        // Radius 15 at detail 4369: forty tables of 65535 steps, each arm
        // drawing step 65534, its table's last entry, then the guard.
        Case{"forty tables of 65535 steps, their last entries", 'y', 4369, std::vector<i16>(40, 40), 0, 65534, 160}),
    [](const ::testing::TestParamInfo<Case>& info) { return testing::test_name(info.param.name); });

// Radius 319 at detail 2 and radius 2 at detail 319 have the same period,
// 638, and different offsets: the second chain must not read the first
// one's table.
TEST_F(OffsetTables, AreLaidOutAnewForOtherArms) {
  draw_checking_every_pass(Case{"radius 319", 'n', 2, {2}, 0, 0, 1400});
  draw_checking_every_pass(Case{"radius 2", 'n', 319, {319}, 0, 0, 1400});
  EXPECT_EQ(offset_table_bytes(), 638u * sizeof(ArmOffset));
}

TEST(OffsetTableMemory, FortyArmsOf65535StepsTakeUnder16MiB) {
  EXPECT_EQ(offset_table_capacity_bytes(), 40u * 65535u * sizeof(ArmOffset));
  EXPECT_LT(offset_table_capacity_bytes(), 16u << 20);
}

}  // namespace
}  // namespace gyro
