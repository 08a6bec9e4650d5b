// The engine's passes against the reference pass (reference_pass.h), on the
// boundaries of its rules: each counter at exactly 65000 where a cycle ends
// there, both guards at 65001, wrapped periods, period 0, the offsets at the
// edges of their range. Pass for pass, and in runs of passes that end at
// many points of the rules' cycles.
#include <gtest/gtest.h>

#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "backends/memory/test_doubles.h"
#include "engine/arm_table.h"
#include "engine/draw.h"
#include "engine/parameters.h"
#include "engine/program_state.h"
#include "picture_diff.h"
#include "reference_pass.h"
#include "services/graphics.h"
#include "services/installed_backends.h"

namespace gyro {
namespace {

using testing::ReferenceChain;
using testing::ReferencePicture;
using testing::ReferencePlot;

struct Case {
  const char* name;
  char ch;
  i16 offset;
  i16 detail;
  std::vector<i16> divisors;
  std::optional<u16> num{};        // the visit counter at the start
  std::optional<u16> count_num{};  // every step counter at the start
  int passes = 400;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class PassReference : public ::testing::TestWithParam<Case> {
 protected:
  void TearDown() override { release_backends(); }

  // The engine's table as the case starts it, on the reference surface.
  void start(const Case& c, unsigned polls_per_look) {
    install_backends(memory.backends(polls_per_look));
    testing::start_on_the_reference_surface();
    picture.ch = c.ch;
    picture.offset = c.offset;
    picture.detail = c.detail;
    picture.num_arms = static_cast<i16>(c.divisors.size());
    arms.num = c.num.value_or(static_cast<u16>(c.divisors.size()));
    for (std::size_t k = 0; k < c.divisors.size(); ++k) {
      arms.rad_num[k] = c.divisors[k];
      arms.radius[k] = testing::low16(639 / c.divisors[k]);
      arms.count[k] = testing::low16(arms.radius[k] * c.detail);
      arms.count_num[k] = c.count_num.value_or(testing::ulow16(arms.count[k]));
    }
  }

  // The engine's table equals the reference's state, for the arms in use.
  static ::testing::AssertionResult same_state(const ReferenceChain& expected, int passes) {
    const auto fail = [&](const std::string& what, long want, long got) {
      return ::testing::AssertionFailure() << "after " << passes << " passes, " << what << ": expected " << want
                                           << ", the engine has " << got;
    };
    if (arms.num != expected.num) return fail("the visit counter", expected.num, arms.num);
    for (int k = 0; k < expected.num_arms; ++k) {
      const auto i = static_cast<std::size_t>(k);
      const std::string of_arm = " of arm " + std::to_string(k);
      if (arms.count_num[i] != expected.count_num[i]) {
        return fail("the step counter" + of_arm, expected.count_num[i], arms.count_num[i]);
      }
      if (arms.n[i] != expected.n[i]) return fail("the step" + of_arm, expected.n[i], arms.n[i]);
      if (arms.x[i] != expected.x[i]) return fail("x" + of_arm, expected.x[i], arms.x[i]);
      if (arms.y[i] != expected.y[i]) return fail("y" + of_arm, expected.y[i], arms.y[i]);
    }
    return ::testing::AssertionSuccess();
  }

  MemoryBackends memory;
};

// One draw_pass at a time, the tables forgotten first so that the first
// visits come on the careful path, then filled; with a look at every poll
// and with the polls of real use, which go by in runs without a poll.
TEST_P(PassReference, PassForPass) {
  const Case& c = GetParam();
  for (const unsigned polls_per_look : {1u, polls_per_look_in_real_use}) {
    for (const bool forget : {true, false}) {
      SCOPED_TRACE(std::to_string(polls_per_look) + " polls a look, " + (forget ? "forgotten tables" : "filled tables"));
      if (forget) forget_offset_tables();
      start(c, polls_per_look);
      ReferenceChain reference = testing::reference_from(arms, picture);
      ReferencePicture expected;
      for (int p = 1; p <= c.passes; ++p) {
        const ReferencePlot plot = reference.pass();
        expected.plot(plot);
        draw_pass();
        ASSERT_TRUE(same_state(reference, p)) << "arm " << plot.arm << " moved";
      }
      EXPECT_TRUE(testing::same_picture(testing::Picture{expected.pixels.data(), expected.pixels.size()},
                                        graphics_surface().pixels()));
    }
  }
}

// Runs of passes of several lengths, each run's end compared with the
// reference: the runs carry the counters, the steps and the pivot from pass
// to pass, and end at many points of the visit cycle.
TEST_P(PassReference, RunsOfPasses) {
  const Case& c = GetParam();
  for (const unsigned run : {7u, 61u, 1000u}) {
    for (const bool forget : {true, false}) {
      SCOPED_TRACE("runs of " + std::to_string(run) + (forget ? ", forgotten tables" : ", filled tables"));
      if (forget) forget_offset_tables();
      start(c, polls_per_look_in_real_use);
      ReferenceChain reference = testing::reference_from(arms, picture);
      ReferencePicture expected;
      for (int done = 0; done < c.passes;) {
        const int passes = std::min(static_cast<int>(run), c.passes - done);
        for (int p = 0; p < passes; ++p) expected.plot(reference.pass());
        draw_passes(static_cast<unsigned>(passes));
        done += passes;
        ASSERT_TRUE(same_state(reference, done));
      }
      EXPECT_TRUE(testing::same_picture(testing::Picture{expected.pixels.data(), expected.pixels.size()},
                                        graphics_surface().pixels()));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, PassReference,
    ::testing::Values(
        // Radius 26 at detail 250: period 6500, and ten times it is 65000,
        // which plain mode meets as the end of the step counter's cycle, not
        // as its guard.
        Case{"plain step counter at 65000, one arm", 'n', 0, 250, {24}, {}, 64990},
        Case{"plain step counter at 65000, three arms", 'n', 0, 250, {24, 24, 24}, {}, 64990},
        // 10 x arms + offset = 65000: the visit cycle's end at the bound.
        // With forgotten tables the arm that moves there is on a first visit,
        // so the end is met on the careful path.
        Case{"visit cycle ending at 65000, one arm", 'y', -546, 1, {2}, 64990},
        Case{"visit cycle ending at 65000, three arms", 'y', -566, 1, {2, 3, 5}, 64990},
        Case{"visit cycle ending at 65000, an arm of period 0", 'y', -546, 4096, {39}, 64990},
        // Cycle ends that the visit counter never meets: the guard at 65001.
        Case{"visit guard, cycle end below the arm count", 'y', -28, 1, {2, 3, 5}, 64990},
        Case{"visit guard, cycle end at 65001", 'y', -565, 1, {2, 3, 5}, 64990},
        Case{"visit guard, plain mode started above its cycle", 'n', 0, 1, {2, 3, 5}, 64990},
        // Step counters run to the guard: in offset mode always; in plain
        // mode for period 6699, whose tenfold wraps below the period.
        Case{"step guard, offset mode", 'Y', 7, 2, {4, 9}, {}, 64995},
        Case{"step guard, plain mode above period 6500", 'n', 0, 21, {2, 3}, {}, 64990},
        Case{"step guard, one arm", 'y', 5, 1, {2}, {}, 64996},
        // Period -32679 (32857 steps): steps that read as negative, the end
        // of the revolution, and the guard.
        Case{"wrapped period across 32767, offset mode", 'y', 3, 103, {2}, {}, 32760},
        Case{"wrapped periods, plain mode", 'N', 0, 103, {2, 5}, {}, {}, 2000},
        Case{"negative divisors and periods", 'n', 0, 3, {-2, -7, 4}, {}, {}, 2000},
        // Radius 16 at detail 4096: period 0 beside an arm that turns.
        Case{"period 0, plain mode", 'n', 0, 4096, {39, 2}, {}, {}, 300},
        Case{"period 0, offset mode", 'y', 3, 4096, {39, 2}, {}, {}, 300},
        // The offsets' edges: cycle ends 32797 and 32798 (read as unsigned),
        // every pass on arm 0 (-9 x arms), and one below that.
        Case{"offset 32767", 'y', 32767, 1, {2, 3, 5}, 32790},
        Case{"offset -32768", 'y', -32768, 1, {2, 3, 5}, 32790},
        Case{"offset -9 x arms", 'y', -27, 2, {5, 7, 9}},
        Case{"offset -9 x arms - 1", 'y', -28, 2, {5, 7, 9}},
        // Forty arms at detail 200: periods from 3000 to 63800 steps, most of
        // them wrapped.
        Case{"forty arms at detail 200", 'n', 0, 200,
             {2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
              22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 2},
             {}, {}, 1200}),
    [](const ::testing::TestParamInfo<Case>& info) { return testing::test_name(info.param.name); });

}  // namespace
}  // namespace gyro
