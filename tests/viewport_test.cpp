// The part of the text screen a terminal shows, and the text screen as
// plain text for a terminal that cannot move its cursor.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "models/text/plain_text_view.h"
#include "models/text/viewport.h"

namespace gyro {
namespace {

// The view is first row, first column, rows, columns. It moves only as far as the cursor needs,
// leaving the cursor in the last visible row or column: with 10 rows and the cursor on row 24 it
// starts at 24 - 10 + 1 = 15, and with 40 columns and column 60 at 60 - 40 + 1 = 21. Its size
// stops at 25 by 80, and a terminal of no size gives all zeros wherever the cursor is.
TEST(Viewport, ASmallTerminalShowsTheRowsAndColumnsAroundTheCursor) {
  struct Case {
    const char* name;
    int terminal_rows, terminal_columns, cursor_row, cursor_column;
    Viewport view;
  };
  const Case cases[] = {
      {"a large terminal shows it all", 30, 100, 24, 79, {0, 0, 25, 80}},
      {"80 x 25 exactly", 25, 80, 24, 79, {0, 0, 25, 80}},
      {"80 x 24, cursor high up", 24, 80, 3, 10, {0, 0, 24, 80}},
      {"80 x 24, cursor on the 24th row", 24, 80, 23, 10, {0, 0, 24, 80}},
      {"80 x 24, cursor on the 25th row", 24, 80, 24, 10, {1, 0, 24, 80}},
      {"10 rows, cursor at the bottom", 10, 80, 24, 0, {15, 0, 10, 80}},
      {"10 rows, cursor in the middle", 10, 80, 12, 0, {3, 0, 10, 80}},
      {"40 columns, cursor left", 25, 40, 5, 10, {0, 0, 25, 40}},
      {"40 columns, cursor right", 25, 40, 5, 60, {0, 21, 25, 40}},
      {"40 columns, cursor in the last column", 25, 40, 5, 79, {0, 40, 25, 40}},
      {"one cell", 1, 1, 7, 9, {7, 9, 1, 1}},
      {"no room at all", 0, 0, 7, 9, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(viewport_for(c.terminal_rows, c.terminal_columns, c.cursor_row, c.cursor_column), c.view) << c.name;
  }
}

// Changes to the screen, each followed by an update of the plain view (or,
// for "end", by end_line); what the view wrote in all.
using Step = std::function<void(TextScreen&)>;
// One screen and one view live through all the steps, because what an update writes depends on
// what the view wrote before. Updating after each step also lets rows be written before later
// steps scroll them away.
std::string transcript(const std::vector<Step>& steps) {
  TextScreen screen;
  PlainTextView view;
  std::string out;
  for (const Step& step : steps) {
    step(screen);
    out += view.update(screen);
  }
  return out;
}
// The text is captured by value, since the step runs after this function has returned.
Step write(std::string text) {
  return [text](TextScreen& s) { s.write(text); };
}
Step put(char c) {
  return [c](TextScreen& s) { s.put(c); };
}
const Step erase = [](TextScreen& s) { s.erase_back(); };
const Step clear = [](TextScreen& s) { s.clear(); };

TEST(PlainTextView, WritesWhatIsWrittenAsLinesOfText) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string out;
  };
  // More lines than the screen's 25 rows, so the first have scrolled off by the end, yet each is
  // expected exactly once.
  std::vector<Step> thirty_lines;
  std::string thirty_out;
  for (int i = 0; i < 30; ++i) {
    thirty_lines.push_back(write("line " + std::to_string(i) + "\r\n"));
    thirty_out += "line " + std::to_string(i) + "\n";
  }
  // Written text cannot be taken back, so an edited row is written again on a new line: "Q 12"
  // becomes "Q 13" below it. The literal "a\x01" "b\xE9" is split because a hex escape would
  // otherwise take the b as a further digit.
  const Case cases[] = {
      {"a prompt, an answer typed, Enter", {write("Detail (>1) "), put('3'), write("\r\n"), write("Next ")},
       "Detail (>1) 3\nNext "},
      {"an empty answer keeps the prompt's blank", {write("Ask "), write("\r\n"), write("Ask ")}, "Ask \nAsk "},
      {"Backspace writes the edited line again", {write("Q "), put('1'), put('2'), erase, put('3')}, "Q 12\nQ 13"},
      {"a prompt written over itself adds nothing", {write("\rAsk "), write("\rAsk "), write("\rAsk ")}, "Ask "},
      {"rows that scroll off the top were each written once", thirty_lines, thirty_out},
      {"a clear starts a new line", {write("one"), clear, write("two")}, "one\ntwo"},
      {"a full row wraps and ends its line", {write(std::string(80, '*') + "x")}, std::string(80, '*') + "\nx"},
      {"blank rows between are empty lines", {write("a\r\n\n\nb")}, "a\n\n\nb"},
      {"control characters as blanks, high bytes as '?'", {write("a\x01" "b\xE9")}, "a b?"},
  };
  for (const Case& c : cases) EXPECT_EQ(transcript(c.steps), c.out) << c.name;
}

// end_line gives a newline only while a line is open, so a second call gives nothing. It also
// makes the view forget what it wrote of the row: the next update gives "Q 1", not just "1".
TEST(PlainTextView, EndingALineStartsTheNextOnItsOwn) {
  TextScreen screen;
  PlainTextView view;
  EXPECT_EQ(view.end_line(), "") << "nothing written yet";
  screen.write("Q ");
  EXPECT_EQ(view.update(screen), "Q ");
  EXPECT_EQ(view.end_line(), "\n");
  EXPECT_EQ(view.end_line(), "");
  screen.put('1');
  EXPECT_EQ(view.update(screen), "Q 1") << "the row again, on the fresh line";
}

}  // namespace
}  // namespace gyro
