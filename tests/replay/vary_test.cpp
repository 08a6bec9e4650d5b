// One line with one field changed (--vary), and a line's neighbours: the
// lines worked out by hand, and every value the line cannot hold refused
// with its field and value, nothing drawn.
#include "replay/lines/vary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "replay_support.h"

namespace gyro::replay::testing {
namespace {

// Changes one field of a summary line over a range of values, through the tool's --vary option and
// through neighbours(), and compares the resulting lines as text. The tables run the tool from end
// to end: a good specification prints one line per value, and a refused one prints nothing to
// standard output and leaves no file. Neighbours are read from the library call directly, since
// they need no specification. Both ways share the rules for a changed arm count and for values a
// line cannot hold.
struct Variation {
  const char* line;
  const char* spec;
  std::vector<std::string> lines;
};

// googletest finds this by the argument's type, so it has to stay in the same namespace as
// Variation; a failure then shows the specification and the line.
void PrintTo(const Variation& v, std::ostream* os) { *os << v.spec << " on " << v.line; }

class Vary : public ::testing::TestWithParam<Variation> {};

TEST_P(Vary, GivesOneLineAValueInOrder) {
  // Without -o the varied lines go to standard output, where their order can be compared.
  const ToolRun run = run_render({"--vary", GetParam().spec, GetParam().line});
  ASSERT_EQ(run.result.status, 0) << run.err;
  std::string expected;
  for (const std::string& line : GetParam().lines) expected += line + "\n";
  EXPECT_EQ(run.out, expected);
}

// TO is included only when a step lands on it, and the direction follows from the two ends while
// STEP stays positive: 4..1:2 gives 4 and 2, as the next value, 0, lies past 1. For the same
// reason xnum=-1..3:2 is accepted, since -1, 1 and 3 step over the forbidden 0. Fewer arms drop
// divisors from the end and more arms repeat the last one, so 40 7 12 becomes 40 for one arm and
// 40 7 12 12 12 for five.
INSTANTIATE_TEST_SUITE_P(
    Table, Vary,
    ::testing::Values(
        Variation{"3 n 2 2 3 40 7 12 0",
                  "detail=1..3",
                  {"1 n 2 2 3 40 7 12 0", "2 n 2 2 3 40 7 12 0", "3 n 2 2 3 40 7 12 0"}},
        Variation{"3 y 5 2 2 1 7 0", "offset=-4..4:4", {"3 y -4 2 2 1 7 0", "3 y 0 2 2 1 7 0", "3 y 4 2 2 1 7 0"}},
        Variation{"3 n 2 2 1 7 0", "xnum=-1..3:2", {"3 n -1 2 1 7 0", "3 n 1 2 1 7 0", "3 n 3 2 1 7 0"}},
        Variation{"3 n 2 2 1 7 0", "ynum=4..1:2", {"3 n 2 4 1 7 0", "3 n 2 2 1 7 0"}},
        Variation{"3 y 5 2 2 3 40 7 12 0", "rad_num1=5..6", {"3 y 5 2 2 3 40 5 12 0", "3 y 5 2 2 3 40 6 12 0"}},
        Variation{"3 n 2 2 3 40 7 12 0", "rad_num2=-3..-3", {"3 n 2 2 3 40 7 -3 0"}},
        Variation{"3 n 2 2 3 40 7 12 0",
                  "num_arms=1..5",
                  {"3 n 2 2 1 40 0", "3 n 2 2 2 40 7 0", "3 n 2 2 3 40 7 12 0", "3 n 2 2 4 40 7 12 12 0",
                   "3 n 2 2 5 40 7 12 12 12 0"}},
        Variation{"3 n 2 2 1 7 9", "bkcolor=15..13", {"3 n 2 2 1 7 15", "3 n 2 2 1 7 14", "3 n 2 2 1 7 13"}}));

struct Refusal {
  const char* line;
  const char* spec;
  const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.spec << " on " << r.line; }

class VaryRefuses : public ::testing::TestWithParam<Refusal> {};

// The whole range is checked before any output: bkcolor=14..17 starts with two good values, yet
// neither is printed or drawn.
TEST_P(VaryRefuses, AValueTheLineCannotHoldAndDrawsNothing) {
  ScratchDirectory directory;
  const ToolRun run = run_render({"--vary", GetParam().spec, "-o", directory.file("v.png"), GetParam().line});
  EXPECT_EQ(run.result.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, std::string{"gyroglyphicon-render: "} + GetParam().message + "\n");
  EXPECT_EQ(directory.names(), std::vector<std::string>{});
}

// The message names the first value that fails in the order of the range, so 39..41 arms is
// refused at 41 and 14..17 at 16. A field the line does not have is refused by name alone, without
// a value: with 3 arms the divisors end at rad_num2.
INSTANTIATE_TEST_SUITE_P(
    Table, VaryRefuses,
    ::testing::Values(
        Refusal{"3 n 2 2 1 7 0", "xnum=-1..1", "--vary xnum=0: a divisor of 0 would divide by zero"},
        Refusal{"3 n 2 2 1 7 0", "rad_num0=-1..1", "--vary rad_num0=0: a divisor of 0 would divide by zero"},
        Refusal{"3 n 2 2 1 7 0", "bkcolor=14..17", "--vary bkcolor=16: not a colour from 0 to 15: '16'"},
        Refusal{"3 n 2 2 1 7 0", "num_arms=0..1", "--vary num_arms=0: not an arm count from 1 to 40: '0'"},
        Refusal{"3 n 2 2 1 7 0", "num_arms=39..41", "--vary num_arms=41: not an arm count from 1 to 40: '41'"},
        Refusal{"3 n 2 2 1 7 0", "offset=1..2", "--vary offset: the line is in plain mode (n) and has no offset"},
        Refusal{"3 n 2 2 3 40 7 12 0", "rad_num3=2..4", "--vary rad_num3: the line has 3 arms, rad_num0 to rad_num2"},
        Refusal{"3 n 2 2 1 7 0", "rad_num1=2..4", "--vary rad_num1: the line has 1 arm, rad_num0 alone"}));

// A specification that cannot be read is a usage error, unlike a readable one with a value the
// line cannot hold: the status is 2 for both, but only here does the hint about --help follow. A
// STEP of 0 would never reach TO, and 65535 is the distance from -32768 to 32767. With at most 40
// arms the last divisor is rad_num39, so rad_num40 is an unknown field whatever the line.
TEST(VaryRefuses, SpecificationsThatAreNotOneAsAUsageError) {
  for (const auto& [spec, message] : std::vector<std::pair<std::string, std::string>>{
           {"detail", "--vary needs FIELD=FROM..TO or FIELD=FROM..TO:STEP, as detail=1..8: 'detail'"},
           {"detail=3", "--vary needs FIELD=FROM..TO or FIELD=FROM..TO:STEP, as detail=1..8: 'detail=3'"},
           {"detail=1..32768",
            "--vary needs FIELD=FROM..TO or FIELD=FROM..TO:STEP, FROM and TO numbers from -32768 to 32767: "
            "'detail=1..32768'"},
           {"detail=1..4:0",
            "--vary needs FIELD=FROM..TO or FIELD=FROM..TO:STEP, STEP a whole number from 1 to 65535: "
            "'detail=1..4:0'"},
           {"colour=1..4",
            "--vary: no field 'colour'; the fields are detail, offset, xnum, ynum, num_arms, "
            "rad_numK (K from 0), bkcolor"},
           {"rad_num40=1..4",
            "--vary: no field 'rad_num40'; the fields are detail, offset, xnum, ynum, num_arms, "
            "rad_numK (K from 0), bkcolor"},
       }) {
    const ToolRun run = run_render({"--vary", spec, "3 n 2 2 1 7 0"});
    EXPECT_EQ(run.result.status, 2) << spec;
    EXPECT_EQ(run.err, "gyroglyphicon-render: " + message + "\nTry 'gyroglyphicon-render --help'.\n");
  }
}

// A plain TEST may share its name with the fixture above, because the table's tests run under the
// prefix Table/.
TEST(Vary, TakesItsOneLineFromStandardInputAndNoMore) {
  // The empty line does not count towards the one line allowed.
  EXPECT_EQ(run_render({"--vary", "detail=4..5"}, "\n3 n 2 2 1 7 0\n").out, "4 n 2 2 1 7 0\n5 n 2 2 1 7 0\n");
  const ToolRun two = run_render({"--vary", "detail=4..5"}, "3 n 2 2 1 7 0\n3 n 2 2 1 8 0\n");
  EXPECT_EQ(two.result.status, 2);
  EXPECT_EQ(two.err, "gyroglyphicon-render: --vary changes one summary line; standard input has 2\n");
}

// Gives each neighbour as "field=value: line", so one comparison covers the order, the new value
// and the whole changed line. The text must be a valid summary line, or std::get throws.
std::vector<std::string> neighbour_texts(const std::string& text) {
  std::vector<std::string> texts;
  for (const Neighbour& n : neighbours(std::get<SummaryLine>(parse_summary_line(text)))) {
    texts.push_back(n.field + "=" + std::to_string(n.value) + ": " + line_text(n.line));
  }
  return texts;
}

// Each field one step down, then up; xnum 1 has no step down (0 would divide
// by zero), nor has arm 0's divisor -1, nor the background 15 a step up.
TEST(Neighbours, AreEachFieldOneStepDownAndUpLeavingOutWhatTheLineCannotHold) {
  // Eight numeric fields with two steps each would make 16 lines; the three impossible steps leave
  // 13. The letter y is not varied. One arm fewer drops the 7, and one more repeats it, as --vary
  // does.
  EXPECT_EQ(neighbour_texts("2 y 5 1 2 2 -1 7 15"), (std::vector<std::string>{
                                                        "detail=1: 1 y 5 1 2 2 -1 7 15",
                                                        "detail=3: 3 y 5 1 2 2 -1 7 15",
                                                        "offset=4: 2 y 4 1 2 2 -1 7 15",
                                                        "offset=6: 2 y 6 1 2 2 -1 7 15",
                                                        "xnum=2: 2 y 5 2 2 2 -1 7 15",
                                                        "ynum=1: 2 y 5 1 1 2 -1 7 15",
                                                        "ynum=3: 2 y 5 1 3 2 -1 7 15",
                                                        "num_arms=1: 2 y 5 1 2 1 -1 15",
                                                        "num_arms=3: 2 y 5 1 2 3 -1 7 7 15",
                                                        "rad_num0=-2: 2 y 5 1 2 2 -2 7 15",
                                                        "rad_num1=6: 2 y 5 1 2 2 -1 6 15",
                                                        "rad_num1=8: 2 y 5 1 2 2 -1 8 15",
                                                        "bkcolor=14: 2 y 5 1 2 2 -1 7 14",
                                                    }));
}

}  // namespace
}  // namespace gyro::replay::testing
