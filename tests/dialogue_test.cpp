// The dialogue as the user sees it: golden text screens, the prompts' tests,
// the empty origin entry and the mended faults. Input that ends early leaves
// the screen as it stood, which makes a convenient snapshot.
#include <gtest/gtest.h>

#include <algorithm>

#include "control/dialogue.h"
#include "harness.h"
#include "services/run_time.h"

namespace gyro::testing {
namespace {

// Builds the text a whole screen should have. Each listed row is padded with blanks to the full
// width, and rows past the end of the list are blank, so a test lists rows only as far as the last
// one with text. Stray text further down the screen still fails the comparison.
std::string golden(std::vector<std::string> rows) {
  std::string text;
  for (int r = 0; r < TextScreen::rows; ++r) {
    std::string line = r < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(r)] : "";
    line.resize(TextScreen::columns, ' ');
    text += line + "\n";
  }
  return text;
}

// Joins the rows in the same form as golden(), one line end after each, so that the two strings
// compare directly.
std::string screen_text(const TextScreen& screen) {
  std::string text;
  for (int r = 0; r < TextScreen::rows; ++r) text += screen.row_text(r) + "\n";
  return text;
}

// Five rows, each 80 wide; the title row is 1 + 32 + 13 + 33 + 1.
const std::vector<std::string> banner = {
    std::string(80, '*'),
    "*" + std::string(78, ' ') + "*",
    "*" + std::string(32, ' ') + "GYROGLYPHICON" + std::string(33, ' ') + "*",
    "*" + std::string(78, ' ') + "*",
    std::string(80, '*'),
};

// Takes the rows by value, so the caller's list stays without the banner. The first row given
// lands on screen row 5.
std::vector<std::string> with_banner(std::vector<std::string> rows) {
  rows.insert(rows.begin(), banner.begin(), banner.end());
  return rows;
}

// Input that ends early leaves the screen as it stood; up to then every
// character is written in white.
struct GoldenScreen {
  // Also the test's name suffix, so it must be unique here and hold only letters, digits and
  // underscores.
  const char* name;
  Script script;
  std::vector<std::string> rows;  // below the banner
  // Counted from the top of the screen, banner included: the twelfth row below the banner is row 5
  // + 11 = 16.
  int cursor_row;
  int cursor_column;
};

// googletest finds this by argument lookup and prints the name in place of the object's raw bytes.
void PrintTo(const GoldenScreen& golden_screen, std::ostream* os) { *os << golden_screen.name; }

class GoldenScreens : public ::testing::TestWithParam<GoldenScreen> {};

TEST_P(GoldenScreens, ShowTheDialogueAsItStands) {
  const GoldenScreen& expected = GetParam();
  const Outcome o = run(expected.script);
  EXPECT_EQ(screen_text(o.screen), golden(with_banner(expected.rows))) << o.screen.dump();
  EXPECT_EQ(o.screen.cursor_row(), expected.cursor_row);
  EXPECT_EQ(o.screen.cursor_column(), expected.cursor_column);
  for (int r = 0; r < TextScreen::rows; ++r) {
    for (int c = 0; c < TextScreen::columns; ++c) {
      // Blanks are passed over because their colour cannot be seen here. ASSERT stops at the first
      // wrong cell, so one fault does not print hundreds of lines.
      if (o.screen.at(r, c).ch != ' ') {
        ASSERT_EQ(o.screen.at(r, c).color, 15) << r << "," << c;
      }
    }
  }
}

// The typed case shows the echoed answers, each line end returning the cursor to column 0. The
// piped case has no echo: a prompt goes on where the last one ended, or one row down in the same
// column, and wraps at 80. Sixty blanks leave room for "Maximum number of ar", and "ms (<40)"
// opens the next row.
INSTANTIATE_TEST_SUITE_P(
    Dialogue, GoldenScreens,
    ::testing::Values(
        GoldenScreen{"TypedAnswers",
                     Script::typed_in("3\nn\n\n\n40\n1\n40\n"),
                     {
                         "",
                         "Detail (>1) 3",
                         "Angle offset (Y/N) n",
                         "",
                         "Xorigin (maxx/n) ",
                         "Yorigin (maxy/n) ",
                         "",
                         "Maximum number of arms (<40)40",
                         "Minimum number of arms 1",
                         "",
                         "Minimum radius (maxx/n e.g. n=40, 80, 120) 40",
                         "Maximum radius (maxx/n e.g. n=2, 3, 4) ",
                     },
                     16,
                     39},
        GoldenScreen{
            "SeveralAnswersOnOneLine",
            Script::piped("3 y -4 5 6 40 1 40"),
            {
                "",
                "Angle offset (Y/N) Offset ",
                "                          Xorigin (maxx/n) Yorigin (maxy/n) ",
                "                                                            Maximum number of ar",
                "ms (<40)Minimum number of arms ",
                "                               Minimum radius (maxx/n e.g. n=40, 80, 120) Maximu",
                "m radius (maxx/n e.g. n=2, 3, 4) ",
            },
            11,
            33}),
    [](const auto& info) { return std::string{info.param.name}; });

// Counts exact matches only. An entry is a full row of text, then "@" and the cursor's column, so
// a row that already holds an answer is not counted.
int times_shown(const Outcome& o, const std::string& row_and_cursor) {
  return static_cast<int>(std::count(o.shown.begin(), o.shown.end(), row_and_cursor));
}

TEST(Dialogue, TheModePromptIsWrittenOverItselfOncePerRejectedCharacter) {
  // The prompt is 19 characters and 61 blanks fill the row to 80; the cursor waits at column 19.
  const std::string prompt = "Angle offset (Y/N) " + std::string(61, ' ') + "@19";
  const Outcome first = run(Script::typed_in("3\nn\n"));
  EXPECT_EQ(times_shown(first, prompt), 2) << "the line end after the detail is rejected";
  EXPECT_EQ(first.screen.row_text(7).substr(0, 21), "Angle offset (Y/N) n ");

  const Outcome rejected = run(Script::typed_in("3\nx?\nY\n"));
  // One first showing plus four rejections makes five. The echo of "x?" ends row 7, so the three
  // repeats all land on row 8, each over the last, and that row shows a single prompt with the
  // accepted Y.
  EXPECT_EQ(times_shown(rejected, prompt), 2 + 3) << "three more for 'x', '?' and the line end";
  EXPECT_EQ(rejected.screen.row_text(7).substr(0, 22), "Angle offset (Y/N) x? ");
  EXPECT_EQ(rejected.screen.row_text(8).substr(0, 21), "Angle offset (Y/N) Y ");
  EXPECT_EQ(rejected.screen.row_text(9).substr(0, 8), "Offset  ");
}

TEST(Dialogue, ChartAndBackgroundPrompts) {
  // The background 17 is above 15 and refused, so the input runs out at the second asking, on row
  // 5.
  const Outcome o = run(Script::typed_in("3\nn\n\n\n40\n1\n40\n2\n17\n"));
  EXPECT_EQ(o.screen.row_text(0), "0 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15" + std::string(43, ' '));
  int column = 0;
  for (int m = 0; m <= 15; ++m) {
    const std::string number = std::to_string(m);
    // The column runs on through digits and blanks alike, so two-digit numbers take three cells:
    // 10 * 2 + 6 * 3 = 38 cells are checked.
    for (std::size_t d = 0; d < number.size(); ++d) EXPECT_EQ(o.screen.at(0, column++).color, m);
    EXPECT_EQ(o.screen.at(0, column++).color, m) << "the blank after " << m;
  }
  EXPECT_EQ(o.screen.row_text(1), std::string(80, ' '));
  EXPECT_EQ(o.screen.row_text(2).substr(0, 33), "Background Color (Black is 0) 17 ");
  EXPECT_EQ(o.screen.at(2, 0).color, 15);
  EXPECT_EQ(o.screen.row_text(5).substr(0, 31), "Background Color (Black is 0)  ");
}

// Each case: answers, and the summary line they give. Equal radius bounds fix
// every divisor, and equal arm bounds the number of arms.
struct SummaryCase {
  const char* name;
  const char* answers;
  // Detail, mode letter, offset if the mode has one, the two origin divisors, number of arms, one
  // divisor per arm, background.
  const char* line;
};

class Summary : public ::testing::TestWithParam<SummaryCase> {};

TEST_P(Summary, LineHoldsTheAnswersAsTaken) {
  // Esc after a few passes ends the drawing, which lets the program reach its summary line.
  const Outcome o = run(Script::piped(GetParam().answers).escape_after(3));
  EXPECT_EQ(o.err, "");
  EXPECT_EQ(o.result.status, 1);
  EXPECT_EQ(o.out, GetParam().line);
}

// Every number is followed by a blank, so the background can be appended directly.
std::string forty(const char* divisor) {
  std::string text;
  for (int k = 0; k < 40; ++k) text += std::string(divisor) + " ";
  return text;
}

// These strings live at namespace scope because SummaryCase keeps only the c_str() pointer, which
// must stay valid while the tests run.
const std::string forty_line = "5 N 2 2 40 " + forty("7") + "3\n";
const std::string forty_nines_line = "1 n 2 2 40 " + forty("9") + "0\n";
const std::string forty_offset_line = "5 Y 0 2 2 40 " + forty("7") + "3\n";

// Empty origin answers give 2, and the mode letter keeps its case. A minimum number of arms above
// the maximum is refused: with a maximum of 1, both 0 and 2 are asked again. Radii are refused as
// a pair, so 5 with 6 and then 7 with 0 are dropped before 7 with 7 is taken.
INSTANTIATE_TEST_SUITE_P(
    Answers, Summary,
    ::testing::Values(
        SummaryCase{"plain_one_arm", "3\nn\n2\n2\n1\n1\n7\n7\n0\n", "3 n 2 2 1 7 0\n"},
        SummaryCase{"offset_one_arm", "3\ny\n5\n2\n2\n1\n1\n7\n7\n0\n", "3 y 5 2 2 1 7 0\n"},
        SummaryCase{"plain_forty_arms", "5\nN\n\n\n40\n40\n7\n7\n3\n", forty_line.c_str()},
        SummaryCase{"offset_zero_is_written", "5\nY\n0\n\n\n40\n40\n7\n7\n3\n", forty_offset_line.c_str()},
        SummaryCase{"rejected_answers_are_asked_again",
                    "0\n-5\n1\nq\nn\n-3\n7\n0\n41\n1\n0\n2\n1\n7\n7\n-1\n16\n15\n", "1 n -3 7 1 7 15\n"},
        SummaryCase{"forty_and_equal_bounds_are_accepted", "1\nn\n2\n2\n40\n40\n9\n9\n0\n", forty_nines_line.c_str()},
        SummaryCase{"origins_of_zero_are_asked_again", "1\nn\n0\n4\n0\n\n1\n1\n7\n7\n0\n", "1 n 4 2 1 7 0\n"},
        SummaryCase{"a_non_number_drops_its_line", "abc 9\n2\nn\n2\n2\n1\n1\n7\n7\n0\n", "2 n 2 2 1 7 0\n"},
        SummaryCase{"radii_that_divide_by_zero_are_asked_again", "1\nn\n2\n2\n1\n1\n5\n6\n7\n0\n7\n7\n0\n",
                    "1 n 2 2 1 7 0\n"},
        SummaryCase{"crlf_line_ends", "1\r\nn\r\n\r\n\r\n1\r\n1\r\n7\r\n7\r\n0\r\n", "1 n 2 2 1 7 0\n"}),
    [](const auto& info) { return std::string{info.param.name}; });

// Arms between 3 and 40: the seed is the clock's low sixteen bits.
TEST(Dialogue, TheNumberOfArmsIsTheFirstRandomDraw) {
  // The third case is 65536 above the second, so its low sixteen bits are the same and it must
  // draw the same 28 arms.
  const struct {
    std::int64_t seconds;
    const char* arms;
  } cases[] = {{0, "3"}, {12345, "28"}, {65536 + 12345, "28"}};
  for (const auto& c : cases) {
    Script script = Script::piped("1\nn\n2\n2\n40\n3\n7\n7\n0\n").escape_after(2);
    script.clock_seconds = c.seconds;
    const Outcome o = run(script);
    // "1 n 2 2 " is eight characters, so the search from index 8 finds the blank after the number
    // of arms. The random divisors behind it are left out of the comparison.
    EXPECT_EQ(o.out.substr(0, o.out.find(' ', 8)), std::string{"1 n 2 2 "} + c.arms) << c.seconds;
  }
}

TEST(Dialogue, InputThatEndsEarlyIsReportedWithStatusTwo) {
  // The inputs stop at different prompts: "3\n" at the mode, "3\ny\n" at the offset, and the
  // longest at the minimum number of arms. None may leave a partial summary on standard output.
  for (const char* answers : {"", "3\n", "3\nn\n2\n2\n40\n", "3\ny\n"}) {
    const Outcome o = run(Script::piped(answers));
    EXPECT_EQ(o.result.status, input_ended_status) << answers;
    EXPECT_EQ(o.err, std::string{input_ended_message} + "\n");
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(o.terminal_restores, 1u);
  }
  Script ctrl_d = Script::typed_in("3\n");
  // A keyboard has no end of file as a pipe does, so Ctrl-D has to end the input with the same
  // status.
  ctrl_d.halt_keys = {0x04};
  EXPECT_EQ(run(ctrl_d).result.status, input_ended_status) << "Ctrl-D on an empty typed line";
}

TEST(Dialogue, BlanksOnTheOriginLineAreAnEmptyEntry) {
  // The blanks after "n" belong to the mode's line and do not answer the first origin. The line of
  // blanks and a tab gives the default 2, while the blanks before 5 are skipped.
  const Outcome o = run(Script::piped("1\nn   \n \t \n  5\n1\n1\n7\n7\n0\n").escape_after(2));
  EXPECT_EQ(o.out, "1 n 2 5 1 7 0\n");
}

}  // namespace
}  // namespace gyro::testing
