// Summary lines read back: what is refused, with which message, and what is
// drawn although the dialogue could never have produced it.
#include "replay/lines/summary_line.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "replay_support.h"

namespace gyro::replay::testing {
namespace {

// Feeds refused summary lines through the whole tool, and odd but accepted ones through the parser
// and the formatter, some of them on to a drawn picture. A refusal means status 2, one exact
// message and an empty scratch directory, so every line has to be judged before a picture file
// appears. An accepted line must come back from format_summary_line in its normal form, which
// holds parser and formatter to the same layout. Rows store the message without the program name
// and the newline, which the test adds.
struct BadLine {
  const char* line;
  const char* message;
};

// Fields count from 1, arms from 0. A plain line needs 6 fields plus one per arm, and y adds the
// offset: "3 y 2 2 3 40 7 12 0" reads as offset 2, xnum 2, ynum 3 and num_arms 40, hence 47. The
// arm count's range is checked before that sum, so 41 arms is a bad count, not a wrong number of
// fields.
const BadLine bad_lines[] = {
    {"", "line 1, field 1 (detail): missing, the line has 0 fields"},
    {"3 n 2", "line 1, field 4 (ynum): missing, the line has 3 fields"},
    {"3 n 2 2 3 40 7 0", "line 1, field 5 (num_arms): 3 arms need 9 fields, the line has 8"},
    {"3 n 2 2 3 40 7 12 0 0", "line 1, field 5 (num_arms): 3 arms need 9 fields, the line has 10"},
    {"3 y 2 2 3 40 7 12 0", "line 1, field 6 (num_arms): 40 arms need 47 fields, the line has 9"},
    {"3 n 2 2 1 2 x", "line 1, field 7 (bkcolor): not a number: 'x'"},
    {"3 n 2 2 3 40 7e1 12 0", "line 1, field 7 (rad_num of arm 1): not a number: '7e1'"},
    {"- n 2 2 1 2 0", "line 1, field 1 (detail): not a number: '-'"},
    {"32768 n 2 2 1 2 0", "line 1, field 1 (detail): out of range -32768 to 32767: '32768'"},
    {"3 y -32769 2 2 1 2 0", "line 1, field 3 (offset): out of range -32768 to 32767: '-32769'"},
    // Past 32 bits a number must not wrap into range: 2^32 + 3 is not 3.
    {"4294967299 n 2 2 1 2 0", "line 1, field 1 (detail): out of range -32768 to 32767: '4294967299'"},
    {"3 y -4294967296 2 2 1 2 0", "line 1, field 3 (offset): out of range -32768 to 32767: '-4294967296'"},
    {"3 x 2 2 1 2 0", "line 1, field 2 (ch): not one of Y, y, N, n: 'x'"},
    {"3 yes 2 2 1 2 0", "line 1, field 2 (ch): not one of Y, y, N, n: 'yes'"},
    {"3 n 2 2 0 0", "line 1, field 5 (num_arms): not an arm count from 1 to 40: '0'"},
    {"3 n 2 2 41 2 0", "line 1, field 5 (num_arms): not an arm count from 1 to 40: '41'"},
    {"3 n 2 2 1 2 16", "line 1, field 7 (bkcolor): not a colour from 0 to 15: '16'"},
    {"3 n 2 2 1 2 -1", "line 1, field 7 (bkcolor): not a colour from 0 to 15: '-1'"},
    {"3 n 0 2 1 2 0", "line 1, field 3 (xnum): a divisor of 0 would divide by zero"},
    {"3 y 5 2 0 1 2 0", "line 1, field 5 (ynum): a divisor of 0 would divide by zero"},
    {"3 n 2 2 2 5 0 0", "line 1, field 7 (rad_num of arm 1): a divisor of 0 would divide by zero"},
};

class BadLines : public ::testing::TestWithParam<BadLine> {};

TEST_P(BadLines, AreRefusedWithOneLineNamingTheFieldAndNoFile) {
  ScratchDirectory directory;
  // After -- the argument is taken as a line even if it starts with a minus sign, as "- n 2 2 1 2
  // 0" does.
  const ToolRun run = run_render({"-o", directory.file("picture.png"), "--", GetParam().line});
  EXPECT_EQ(run.result.status, 2);
  EXPECT_EQ(run.err, std::string{"gyroglyphicon-render: "} + GetParam().message + "\n");
  EXPECT_TRUE(directory.names().empty());
}

INSTANTIATE_TEST_SUITE_P(Table, BadLines, ::testing::ValuesIn(bad_lines));

TEST(BadLines, OnStandardInputAreNamedByLineAndStopEveryPicture) {
  ScratchDirectory directory;
  const ToolRun run =
      run_render({"--passes", "10", "-o", directory.file("p.png")}, "1 n 2 2 1 2 0\n\n3 n 2 2 1 2 0 5\n");
  EXPECT_EQ(run.result.status, 2);
  EXPECT_EQ(run.err, "gyroglyphicon-render: line 3, field 5 (num_arms): 1 arm needs 7 fields, the line has 8\n");
  EXPECT_TRUE(directory.names().empty()) << "no picture is drawn when any line is bad";
}

// Lines the dialogue never writes but the engine draws: the extreme numbers,
// an arm of radius 0 and one whose period wraps to 0 (neither turns).
TEST(OddLines, AreDrawnAndReadBackAsWritten) {
  ScratchDirectory directory;
  for (const char* text : {"-32768 y 32767 -32768 32767 1 -32768 15\n", "1 n 2 2 2 32767 2 0\n",
                           "-32768 n 2 2 1 300 3\n", "3 Y -9 1 1 1 1 0\n"}) {
    // The texts end in a newline because the formatter writes one, and the third field set keeps
    // its capital Y only if the parser stores the letter as given.
    const ParsedLine parsed = parse_summary_line(text);
    ASSERT_TRUE(std::holds_alternative<SummaryLine>(parsed)) << describe(std::get<LineError>(parsed), 1);
    EXPECT_EQ(format_summary_line(std::get<SummaryLine>(parsed)), text);
    const ToolRun run = run_render({"--passes", "70000", "-o", directory.file("odd.png"), text});
    EXPECT_EQ(run.result.status, 0) << text << run.err;
  }
}

// Tabs, doubled blanks and a carriage return all separate or end fields, and the formatter puts
// single spaces and a bare newline in their place.
TEST(OddLines, BlanksAroundAndBetweenFieldsAreNotFields) {
  const ParsedLine parsed = parse_summary_line("  3\tn  2 2 1 2 0 \r\n");
  ASSERT_TRUE(std::holds_alternative<SummaryLine>(parsed));
  EXPECT_EQ(format_summary_line(std::get<SummaryLine>(parsed)), "3 n 2 2 1 2 0\n");
}

}  // namespace
}  // namespace gyro::replay::testing
