// The whole program on the in-memory backends: dialogue, driver, summary
// line, keys and failure report.
#include <gtest/gtest.h>

#include "control/dialogue.h"
#include "harness.h"
#include "picture_diff.h"

namespace gyro::testing {
namespace {

const char* const plain_run = "3\nn\n2\n2\n3\n3\n40\n2\n0\n";
const char* const one_arm_run = "1\nn\n2\n2\n1\n1\n2\n2\n0\n";

TEST(Program, RunsToTheSummaryLineAndEndsWithStatusOne) {
  const Outcome o = run(Script::piped(plain_run).escape_after(10));
  EXPECT_EQ(o.result.status, 1);
  EXPECT_EQ(o.err, "");
  // Seed 0: the first draw picks the number of arms, the next three the
  // divisors between 2 and 40.
  EXPECT_EQ(o.out, "3 n 2 2 3 36 15 25 0\n");
  EXPECT_EQ(o.display_closes, 1u);
  EXPECT_EQ(o.terminal_restores, 1u);
  EXPECT_EQ(o.screen.row_text(0), std::string(80, ' ')) << "the text screen is cleared before the line";
}

TEST(Program, FailedGraphicsStartUpWritesTheReportAndWaitsForOneKey) {
  Script script = Script::piped(plain_run);
  script.display = false;
  script.halt_keys = {'q', 'r'};
  const Outcome o = run(script);
  EXPECT_EQ(o.out, "Graphics error: Graphics hardware not detected\nPress any key to halt:");
  EXPECT_EQ(o.result.status, 1);
  EXPECT_EQ(o.terminal_restores, 1u);

  script.terminal = false;  // and no window: no key can come
  const Outcome without_keyboard = run(script);
  EXPECT_EQ(without_keyboard.out, o.out);
  EXPECT_EQ(without_keyboard.result.status, 1);
}

TEST(Program, TheFinalWaitHoldsThePictureUntilASecondEsc) {
  Script held = Script::piped(one_arm_run);
  held.keys = {{50, {ESC}}, {51, {'a'}}, {52, {0}}, {60, {keys::up, ESC}}};
  const Outcome o = run(held);
  EXPECT_EQ(o.polls, 61u) << "drawing ends at pass 50; the wait polls on to the second Esc";
  EXPECT_EQ(o.passes.passes, 50u) << "the count stops at the first Esc";
  EXPECT_TRUE(o.passes.stopped);
  EXPECT_EQ(o.out, "1 n 2 2 1 2 0\n");

  const Outcome drawn = run(Script::piped(one_arm_run).escape_after(50));
  EXPECT_TRUE(same_picture(drawn.surface.pixels(), o.surface.pixels())) << "nothing is drawn while waiting";
  EXPECT_EQ(o.surface.background(), drawn.surface.background());
}

// Ways a drawing ends, each with the summary line.
struct Ending {
  const char* name;
  Script script;
  unsigned polls;
  const char* out;
  int status;
  unsigned display_closes;
};

void PrintTo(const Ending& ending, std::ostream* os) { *os << ending.name; }

Script two_quick_esc_presses() {
  Script script = Script::piped(one_arm_run);
  script.keys = {{20, {ESC, ESC}}};
  return script;
}

Script window_closed_at_pump(unsigned pump) {
  Script script = Script::piped(one_arm_run);
  script.close_window_at_pump = pump;
  return script;
}

// More keys in one frame than the buffer holds, the last of them Esc; the
// window's close much later only stops a run that lost that Esc.
Script esc_after_a_frame_of_keys() {
  Script script = Script::piped(one_arm_run);
  std::vector<u16> frame(20, 'a');
  frame.push_back(ESC);
  script.keys = {{20, frame}, {40, {ESC}}};
  script.close_window_at_pump = 200;
  return script;
}

class Endings : public ::testing::TestWithParam<Ending> {};

TEST_P(Endings, WriteTheSummaryLineAndCloseTheWindow) {
  const Ending& expected = GetParam();
  const Outcome o = run(expected.script);
  EXPECT_EQ(o.polls, expected.polls);
  EXPECT_EQ(o.out, expected.out);
  EXPECT_EQ(o.result.status, expected.status);
  EXPECT_EQ(o.display_closes, expected.display_closes);
  EXPECT_EQ(o.terminal_restores, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Program, Endings,
    ::testing::Values(
        // The second Esc ends the final wait at once.
        Ending{"TwoQuickEscPresses", two_quick_esc_presses(), 21, "1 n 2 2 1 2 0\n", 1, 1},
        // While drawing: the close ends both the drawing and the final wait.
        Ending{"ClosingTheWindow", window_closed_at_pump(30), 31, "1 n 2 2 1 2 0\n", 1, 1},
        // The Esc took the place of the oldest 'a': drawing ends at pass 20,
        // the final wait takes the other keys and ends at the next Esc.
        Ending{"EscAfterAFullFrameOfKeys", esc_after_a_frame_of_keys(), 40, "1 n 2 2 1 2 0\n", 1, 1}),
    [](const auto& info) { return std::string{info.param.name}; });

TEST(Program, ASummaryLineThatCannotBeWrittenIsToldAndEndsWithStatusTwo) {
  Script full = Script::piped(one_arm_run).escape_after(5);
  full.output_failure = WriteFailure{"No space left on device"};
  const Outcome o = run(full);
  EXPECT_EQ(o.result.status, summary_lost_status);
  EXPECT_EQ(o.result.signal, 0);
  EXPECT_EQ(o.err, "gyroglyphicon: could not write the summary line: No space left on device\n");
  EXPECT_EQ(o.terminal_restores, 1u);

  Script reader_gone = Script::piped(one_arm_run).escape_after(5);
  reader_gone.output_failure = WriteFailure{"Broken pipe", 13};
  const Outcome gone = run(reader_gone);
  EXPECT_EQ(gone.result.signal, 13) << "ends by the signal the streams named, once restored";
  EXPECT_EQ(gone.err, "gyroglyphicon: could not write the summary line: Broken pipe\n");
  EXPECT_EQ(gone.terminal_restores, 1u);
}

TEST(Program, TheBackgroundColourIsSetBeforeDrawing) {
  const Outcome o = run(Script::piped("1\nn\n2\n2\n1\n1\n2\n2\n9\n").escape_after(5));
  EXPECT_EQ(o.surface.background(), 9);
  EXPECT_EQ(o.surface.rgb(0), 0x5555FFu);
}

TEST(Program, NegativeOrLargeOriginDivisorsStillDraw) {
  const Outcome negative = run(Script::piped("1\nn\n-2\n2\n1\n1\n2\n2\n0\n").escape_after(400));
  EXPECT_EQ(negative.out, "1 n -2 2 1 2 0\n");
  // Centre (-319, 239): a circle of radius 319 just touches x = 0.
  EXPECT_LE(lit_pixels(negative.surface.pixels()), 3u) << thumbnail(negative.surface.pixels());

  const Outcome edge = run(Script::piped("1\nn\n1000\n1000\n1\n1\n2\n2\n0\n").escape_after(400));
  EXPECT_EQ(edge.surface.at(318, 0), 1) << "centre (0, 0): a full turn ends at (318, 0)";
}

// The same seed and answers draw the same picture: hashes at growing pass
// counts, so that a failure shows the stretch where the picture went wrong.
TEST(Program, AFixedSeedAndAnswersDrawAKnownPicture) {
  struct Checkpoint {
    unsigned passes;
    std::uint64_t plain;
    std::uint64_t offset;
  };
  const Checkpoint checkpoints[] = {
      {1, 0x7e1b05ed2573136aull, 0x7c4a5224c013d45dull},
      {10, 0x17145142cf584fd9ull, 0x27d1ed23d64f0a63ull},
      {100, 0x195ddb0748c777d0ull, 0x3e68edbd2713b34eull},
      {1000, 0xe4dce84217ca1fd0ull, 0xeaee714f5878c9d9ull},
      {10000, 0x0aa7e77cde509f0cull, 0xb7ea88b34180e3c0ull},
      {100000, 0x4feb8a049a0b9ce6ull, 0x5922c221c97ecda8ull},
  };
  for (const Checkpoint& c : checkpoints) {
    Script plain = Script::piped("2\nn\n2\n2\n10\n5\n40\n2\n0\n").escape_after(c.passes);
    plain.clock_seconds = 1234567;
    Script offset = Script::piped("2\ny\n-7\n3\n2\n10\n5\n40\n2\n15\n").escape_after(c.passes);
    offset.clock_seconds = 1234567;
    const Outcome p = run(plain);
    EXPECT_EQ(p.out, "2 n 2 2 8 32 40 3 32 38 34 30 36 0\n");
    EXPECT_EQ(surface_hash(p.surface), c.plain) << "plain mode: 0x" << std::hex << surface_hash(p.surface) << ", "
                                                 << describe_picture(c.passes, p.surface.pixels());
    const Outcome o = run(offset);
    EXPECT_EQ(o.out, "2 y -7 3 2 8 32 40 3 32 38 34 30 36 15\n");
    EXPECT_EQ(surface_hash(o.surface), c.offset) << "offset mode: 0x" << std::hex << surface_hash(o.surface) << ", "
                                                  << describe_picture(c.passes, o.surface.pixels());
  }
}

}  // namespace
}  // namespace gyro::testing
