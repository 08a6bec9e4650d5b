// The pass count that the titles show, and the look's idling, in whole runs
// with the real number of polls between looks.
#include <gtest/gtest.h>

#include "engine/arm_table.h"
#include "harness.h"
#include "picture_diff.h"
#include "services/backends.h"
#include "models/surface.h"

namespace gyro::testing {
namespace {

constexpr unsigned real_polls = polls_per_look_in_real_use;
// The first look comes at the first poll, the next ones every real_polls.
constexpr std::uint64_t poll_of_look(unsigned look) { return std::uint64_t{look - 1} * real_polls + 1; }

// Esc at look n, then Esc at the next look for the final wait.
Script escape_at_look(const char* answers, unsigned look) {
  Script script = Script::piped(answers).escape_after(look);
  script.polls_per_look = real_polls;
  return script;
}

// Centre (-213, 239), radius 15: every point lands off the surface, so no
// pass changes a pixel.
const char* const off_surface_run = "1\nn\n-3\n2\n1\n1\n40\n40\n0\n";
const char* const plain_run = "2\nn\n2\n2\n10\n5\n40\n2\n0\n";

TEST(SurfaceDrawn, APointOffTheSurfaceIsDrawingToo) {
  Surface surface;
  EXPECT_TRUE(surface.take_drawn()) << "a new surface is yet to be shown";
  EXPECT_FALSE(surface.take_drawn());
  surface.put(-5, 3, 2);
  EXPECT_TRUE(surface.take_drawn());
  EXPECT_EQ(surface.pixels(), Surface{}.pixels());
}

TEST(LookIdling, PassesThatChangeNoPixelStillDrawWithoutSleeping) {
  const Outcome o = run(escape_at_look(off_surface_run, 50));
  EXPECT_EQ(o.out, "1 n -3 2 1 40 0\n");
  EXPECT_EQ(lit_pixels(o.surface.pixels()), 0u);
  EXPECT_EQ(o.display_waits, 0u) << "no look slept while passes were drawn";
  EXPECT_EQ(o.passes.passes, poll_of_look(50));
}

TEST(LookIdling, TheFinalWaitStillSleeps) {
  Script script = Script::piped(plain_run);
  script.polls_per_look = real_polls;
  script.keys = {{3, {ESC}}, {20, {ESC}}};
  const Outcome o = run(script);
  // Look 4 still finds the Esc pass's point; looks 5 to 19 find none.
  EXPECT_EQ(o.display_waits, 15u);
}

struct EscapeCase {
  const char* name;
  const char* answers;
  unsigned look;
};
void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.name; }

class PassCountAtEsc : public ::testing::TestWithParam<EscapeCase> {};

// The count held at the first Esc is the number of passes that draw the
// held picture again: a run stopped after exactly that many passes (one
// poll per look) leaves the same picture.
TEST_P(PassCountAtEsc, RedrawsTheHeldPicture) {
  const EscapeCase& c = GetParam();
  const Outcome held = run(escape_at_look(c.answers, c.look));
  ASSERT_TRUE(held.passes.stopped);
  const std::uint64_t n = held.passes.passes;
  EXPECT_EQ(n, poll_of_look(c.look)) << "the Esc pass is the poll of look " << c.look;

  // The visit counter and the arms' step counters tell a single pass apart,
  // where the picture may not.
  const ArmTable held_arms = arms;

  const Outcome again = run(Script::piped(c.answers).escape_after(static_cast<unsigned>(n)));
  EXPECT_EQ(again.passes.passes, n);
  EXPECT_EQ(again.out, held.out);
  EXPECT_TRUE(same_picture(again.surface.pixels(), held.surface.pixels()));
  EXPECT_EQ(arms.num, held_arms.num);
  EXPECT_EQ(arms.count_num, held_arms.count_num);
  EXPECT_EQ(arms.x, held_arms.x);
  EXPECT_EQ(arms.y, held_arms.y);
}

const EscapeCase escape_cases[] = {
    {"plain_early", plain_run, 2},
    {"plain_later", plain_run, 37},
    {"offset_mode", "2\ny\n-7\n3\n2\n10\n5\n40\n2\n15\n", 12},
};
INSTANTIATE_TEST_SUITE_P(Cases, PassCountAtEsc, ::testing::ValuesIn(escape_cases),
                         [](const ::testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

TEST(PassCount, KeysBeforeTheEscDoNotStopTheCount) {
  Script script = Script::piped(plain_run);
  script.keys = {{10, {'a', 'b'}}, {30, {ESC}}, {31, {ESC}}};
  const Outcome o = run(script);
  EXPECT_EQ(o.passes.passes, 30u);
  EXPECT_TRUE(o.passes.stopped);
}

}  // namespace
}  // namespace gyro::testing
