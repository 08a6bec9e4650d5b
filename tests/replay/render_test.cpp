// The drawing of a line: the visit cycle it is checked at, the rule that
// ends a drawing without --passes, and the options around it.
#include "replay/drawing/render.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/draw.h"
#include "engine/parameters.h"
#include "picture_diff.h"
#include "services/graphics.h"
#include "services/installed_backends.h"
#include "backends/memory/test_doubles.h"
#include "replay/progress.h"
#include "replay_support.h"

namespace gyro::replay::testing {
namespace {

// std::get throws if the text does not parse, so a mistyped line fails its test at once instead of
// drawing something else.
SummaryLine line_of(const std::string& text) { return std::get<SummaryLine>(parse_summary_line(text)); }

// Puts the in-memory backends in place around each test, for the engine's global picture and arm
// state. TearDown releases them before the fixture destroys the object they came from; keep that
// order.
class OnTheEngine : public ::testing::Test {
 protected:
  void SetUp() override { install_backends(memory->backends(polls_per_look_in_real_use)); }
  void TearDown() override { release_backends(); }
  std::unique_ptr<MemoryBackends> memory = std::make_unique<MemoryBackends>();
};

// Plain mode; offset mode with the cycle's end inside the counter's reach,
// at it, beyond it and below the arm count.
TEST_F(OnTheEngine, TheVisitCycleIsWhenTheCounterComesBack) {
  // Builds a line with 40 arms, each with the number 5, in the same layout as the short lines: the
  // arm count first, then one number per arm, then the background.
  std::string forty_arms = "2 n 2 2 40";
  for (int k = 0; k < 40; ++k) forty_arms += " 5";
  forty_arms += " 0";
  for (const std::string& text :
       std::vector<std::string>{"2 n 2 2 1 5 0", forty_arms, "2 y 7 2 2 3 5 5 5 0", "2 y -566 2 2 3 5 5 5 0",
                                "2 y -530 2 2 1 5 0", "2 y -27 2 2 3 5 5 5 0", "2 y -28 2 2 3 5 5 5 0"}) {
    const SummaryLine line = line_of(text);
    set_up_picture(line);
    draw_passes(1);  // past the one pass that may come before the cycle
    // The counter's value after the first pass is the mark to wait for. The loop draws at least
    // one pass before comparing, since the counter equals the mark at the start.
    const u16 start = arms.num;
    unsigned passes = 0;
    do {
      draw_passes(1);
      // The cap ends the loop if the counter never returns to the mark. It then stops at 70001
      // passes, and the comparison below fails instead of the test hanging.
      ++passes;
    } while (arms.num != start && passes <= 70000);
    EXPECT_EQ(passes, visit_cycle_passes(line)) << text;
  }
}

// Draws the line twice: first until the rule calls it settled, then again up to the pass count the
// rule reported. Equal pictures show that the reported count is enough, although the first drawing
// went on well past it to make sure.
TEST_F(OnTheEngine, ADrawingEndsOnceThePictureStopsChangingAndShowsItsLastChange) {
  const SummaryLine line = line_of("1 n 2 2 1 2 0");
  set_up_picture(line);
  ChunkedDrawing drawing;
  const Settling settling = draw_until_settled(line, drawing);
  EXPECT_TRUE(settling.settled);
  // For this line the interval is 65540: its cycle is ten passes, and 6554 cycles are the first
  // whole number of them past 65536.
  EXPECT_EQ(settling.passes, check_interval(line)) << "one turn of a 319-step arm, at the first check";
  EXPECT_GE(drawing.drawn() - settling.passes, settle_passes) << "and nothing changed for long after";
  // A copy, because the second drawing goes over the same global surface.
  const auto settled_picture = std::make_unique<Surface>(graphics_surface());

  // Starts the picture afresh; the new ChunkedDrawing below likewise counts its passes from zero.
  set_up_picture(line);
  ChunkedDrawing again;
  // draw_to takes a total, not a number of further passes. Here the total is 65540 - 65540 = 0, so
  // the picture one check earlier is the one before any pass, and the next call draws up to 65540.
  again.draw_to(settling.passes - check_interval(line));
  EXPECT_NE(graphics_surface().pixels(), settled_picture->pixels()) << "still changing one check before";
  again.draw_to(settling.passes);
  EXPECT_TRUE(gyro::testing::same_picture(settled_picture->pixels(), graphics_surface().pixels()));
}

// Takes the count from the tool's own message and feeds it back through --passes. The two files
// must show the same pixels, so a user can repeat a settled picture without waiting for the rule
// again.
TEST(Tool, WithoutPassesSaysAfterHowManyThePictureStoppedChanging) {
  ScratchDirectory directory;
  const ToolRun settled = run_render({"-o", directory.file("settled.png"), "1 n 2 2 1 2 0"});
  EXPECT_EQ(settled.result.status, 0);
  EXPECT_EQ(settled.err, "gyroglyphicon-render: line 1: the picture stopped changing after 65540 passes\n");
  ASSERT_EQ(run_render({"--passes", "65540", "-o", directory.file("told.png"), "1 n 2 2 1 2 0"}).result.status, 0);
  EXPECT_TRUE(gyro::testing::same_picture(read_png(directory.file("settled.png")).indices,
                                          read_png(directory.file("told.png")).indices));
}

TEST(Tool, InTheWindowHoldsThePictureUntilTheWindowCloses) {
  MemoryDisplay window;
  // The window reports itself closed at its 40th pump. The 5000 passes are over sooner, so the
  // remaining pumps are the tool holding the finished picture.
  window.close_at_pump = 40;
  const ToolRun run = run_render({"--window", "--passes", "5000", "3 n 2 2 3 40 7 12 5"}, "",
                                 [&] { return std::make_unique<BorrowedDisplay>(window); });
  EXPECT_EQ(run.result.status, 0) << run.err;
  EXPECT_EQ(window.pumps, 40u) << "the hold ended when the window closed";
  EXPECT_GE(window.presents, 2u);
  EXPECT_EQ(window.closes, 1u);
}

// A command line that must be refused and the message it must give, without the program's name and
// the hint about --help.
struct BadOptions {
  std::vector<std::string> arguments;
  const char* message;
};

class Arguments : public ::testing::TestWithParam<BadOptions> {};

TEST_P(Arguments, ThatCannotWorkAreRefusedBeforeAnyDrawing) {
  // The valid line on standard input rules out a missing line as the reason for status 2.
  const ToolRun run = run_render(GetParam().arguments, "1 n 2 2 1 2 0\n");
  EXPECT_EQ(run.result.status, 2);
  EXPECT_EQ(run.err,
            std::string{"gyroglyphicon-render: "} + GetParam().message + "\nTry 'gyroglyphicon-render --help'.\n");
}

// Covers both ways of giving a value, "--scale=17" and "--scale 2", and the short "-j0" with its
// value attached. In "--passes -5" the -5 is taken as the value in spite of its dash, hence the
// complaint about its range and not about an unknown option. An empty file name counts as given
// but unusable, so it has a message of its own.
INSTANTIATE_TEST_SUITE_P(
    Table, Arguments,
    ::testing::Values(
        BadOptions{{"--colour"}, "unknown option '--colour'"},
        BadOptions{{"--passes"}, "option '--passes' needs a value"},
        BadOptions{{"--passes", "-5"}, "option '--passes' needs a whole number from 0 to 1000000000000: '-5'"},
        BadOptions{{"--scale=17", "-o", "x.png"}, "option '--scale' needs a whole number from 1 to 16: '17'"},
        BadOptions{{"--window=yes"}, "option '--window' takes no value"},
        BadOptions{{"-o", "x.jpg"}, "the output file must end in .png or .gif: 'x.jpg'"},
        BadOptions{{"--frames", "3", "-o", "x.png"}, "--frames needs -o FILE.gif"},
        BadOptions{{"--scale", "2"}, "--scale needs -o FILE.png or -o FILE.gif"},
        BadOptions{{"-o", ""}, "option '-o' needs a file name, not an empty one"},
        BadOptions{{"--output="}, "option '--output' needs a file name, not an empty one"},
        BadOptions{{}, "nothing to write: give -o FILE, --window or --terminal"},
        BadOptions{{"--passes", "5", "--quiet"}, "nothing to write: give -o FILE, --window or --terminal"},
        BadOptions{{"--loop", "-o", "x.png"}, "--loop needs -o FILE.gif"},
        BadOptions{{"--delay", "100", "-o", "x.png"}, "--delay needs -o FILE.gif"},
        BadOptions{{"--delay", "5", "-o", "x.gif"}, "option '--delay' needs a whole number from 10 to 655350: '5'"},
        BadOptions{{"--scale", "1/4", "-o", "x.png"}, "--scale 1/K needs --sheet"},
        BadOptions{{"--scale", "1/17", "--sheet", "2", "-o", "x.png"},
                   "option '--scale' needs a whole number from 1 to 16 after 1/: '1/17'"},
        BadOptions{{"--sheet", "2", "-o", "x.gif"}, "--sheet needs -o FILE.png"},
        BadOptions{{"--sheet", "2", "--window", "-o", "x.png"},
                   "--sheet draws without a window: not with --window or --terminal"},
        BadOptions{{"--sheet", "2", "--terminal", "-o", "x.png"},
                   "--sheet draws without a window: not with --window or --terminal"},
        BadOptions{{"--window", "--terminal"}, "--window or --terminal: not both"},
        BadOptions{{"-j0", "-o", "x.png"}, "option '-j' needs a whole number from 1 to 1024: '0'"},
        BadOptions{{"--tempo", "1k", "-o", "x.png"}, "--tempo needs --window or --terminal"},
        BadOptions{{"--window", "--tempo", "0"},
                   "option '--tempo' needs passes a second (1 to 1000000000, or with k or M: 4k, 16M) or unpaced: '0'"},
        BadOptions{{"--spacing", "linear", "-o", "x.gif"}, "--spacing needs --frames"},
        BadOptions{{"--frames", "3", "--spacing", "even", "-o", "x.gif"},
                   "option '--spacing' needs geometric or linear: 'even'"}));

TEST(Arguments, TakeTheLineAsOneArgumentOrAsItsFields) {
  const auto as_one = std::get<Options>(parse_options({"--passes=9", "-o", "x.png", "3 n 2 2 1 -2 0"}));
  // The fields are scattered among the options on purpose. --passes takes the 9, so the 2 after it
  // belongs to the line, and -2 is a field in spite of its dash: "3 n 2", "2" and "1 -2 0" join
  // with single spaces into the line above.
  const auto as_fields =
      std::get<Options>(parse_options({"3", "n", "2", "--passes", "9", "2", "-o", "x.png", "1", "-2", "0"}));
  EXPECT_EQ(as_one.line, "3 n 2 2 1 -2 0");
  EXPECT_EQ(as_fields.line, as_one.line);
  EXPECT_EQ(as_fields.passes, 9u);
}

// Empty lines and lines of spaces on standard input do not count as summary lines. The status is 2
// as for bad options, but the hint about --help is absent.
TEST(Tool, WithNoLineAnywhereSaysSo) {
  const ToolRun run = run_render({"-o", "x.png"}, "\n  \n");
  EXPECT_EQ(run.result.status, 2);
  EXPECT_EQ(run.err, "gyroglyphicon-render: no summary line: give one as the argument or on standard input\n");
}

// The figures are done, total, rate, columns and a unit that is "passes" unless given; 0 columns
// means no limit on the width. The bar has 20 cells, so 25% fills 5.
TEST(ProgressBar, ShowsTheRateAndTheTimeLeft) {
  // The time left is what remains divided by the rate: 7.5M passes at 1.0M/s take 7.5 seconds,
  // shown rounded as 0:08.
  EXPECT_EQ(progress_text("line 1", {2'500'000, 10'000'000, 1'000'000, 0}),
            "line 1 [#####               ]  25%  2.5M of 10.0M passes  1.0M/s  0:08 left");
  // 10000 seconds, which need an hours field: 2:46:40.
  EXPECT_EQ(progress_text("line 1", {0, 1'000'000'000'000, 100'000'000, 0}),
            "line 1 [                    ]   0%  0 of 1.0T passes  100.0M/s  2:46:40 left");
  EXPECT_EQ(progress_text("drawing", {3, 10, 0.5, 0, "lines"}),
            "drawing [######              ]  30%  3 of 10 lines  0.5/s  0:14 left");
}

// When the text is too wide, the bar shrinks first, down to 5 cells. If that is not enough, the
// time left goes, then the rate, then the counts, and the bar grows again into the room gained.
TEST(ProgressBar, FitsTheTerminalNeverReachingItsLastColumn) {
  const ProgressFigures figures{2'500'000, 10'000'000, 1'000'000, 0};
  const std::string whole = progress_text("line 1", figures);
  struct Fit {
    int columns;
    const char* text;
  };
  for (const Fit& fit : {
           // The whole text is 75 characters. It fits in 76 columns; in 75 the bar loses a cell,
           // and 25% of 19 cells is 4.75, shown as 4. In 60 columns even a 5-cell bar would make
           // exactly 60 with the time left, so the time goes and the bar gets 15 cells.
           Fit{200, "line 1 [#####               ]  25%  2.5M of 10.0M passes  1.0M/s  0:08 left"},
           Fit{static_cast<int>(whole.size()) + 1,
               "line 1 [#####               ]  25%  2.5M of 10.0M passes  1.0M/s  0:08 left"},
           Fit{static_cast<int>(whole.size()),
               "line 1 [####               ]  25%  2.5M of 10.0M passes  1.0M/s  0:08 left"},
           Fit{60, "line 1 [###            ]  25%  2.5M of 10.0M passes  1.0M/s"},
           Fit{50, "line 1 [#    ]  25%  2.5M of 10.0M passes  1.0M/s"},
           Fit{45, "line 1 [##      ]  25%  2.5M of 10.0M passes"},
           Fit{20, "line 1 [#    ]  25%"},
       }) {
    const std::string text = progress_text("line 1", {figures.done, figures.total, figures.rate, fit.columns});
    EXPECT_EQ(text, fit.text) << fit.columns << " columns";
    // Strictly less: a text as wide as the terminal would already occupy the last column.
    EXPECT_LT(static_cast<int>(text.size()), fit.columns);
  }
}

// Counts below 1000 stay as they are; above that, one decimal and a letter for each step of a
// thousand, so 12500 becomes 12.5k.
TEST(ProgressBar, WritesLargeCountsShort) {
  const std::pair<std::uint64_t, const char*> counts[] = {
      {950, "950"}, {12'500, "12.5k"}, {3'200'000, "3.2M"}, {1'200'000'000, "1.2G"}, {3'400'000'000'000, "3.4T"}};
  for (const auto& [count, text] : counts) EXPECT_EQ(short_count(count), text);
}

// This form takes no rate, so the text stops after the counts, with neither speed nor time left. A
// finished drawing fills all 20 cells.
TEST(ProgressBar, ShowsTheShareDrawn) {
  EXPECT_EQ(progress_text("line 1", 0, 10'000'000), "line 1 [                    ]   0%  0 of 10.0M passes");
  EXPECT_EQ(progress_text("line 1", 2'500'000, 10'000'000), "line 1 [#####               ]  25%  2.5M of 10.0M passes");
  EXPECT_EQ(progress_text("line 2", 12'000, 12'000), "line 2 [####################] 100%  12.0k of 12.0k passes");
}

}  // namespace
}  // namespace gyro::replay::testing
