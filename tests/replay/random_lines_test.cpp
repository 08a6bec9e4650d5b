// Lines the tool makes itself (--random): the same for a seed on any
// machine, each one the tool accepts, and each the very line the program
// prints for the same answers at the same clock.
#include "replay/lines/random_lines.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "replay_support.h"

namespace gyro::replay::testing {
namespace {

// getline drops each newline, so text ending in one yields no empty last entry and empty text
// yields an empty vector. A blank line in the middle would stay as an empty string and count
// towards the sizes the tests check.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in{text};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The answers as a user types them, one a line.
std::string typed(const Answers& a) {
  std::string text = std::to_string(a.detail) + "\n" + a.ch + "\n";
  // The offset question comes up only in offset mode. In plain mode an extra line here would be
  // taken as the first origin divisor and shift each later answer by one.
  if (a.ch == 'y' || a.ch == 'Y') text += std::to_string(a.offset) + "\n";
  // The order is that of the dialogue's questions, not of the ranges: max_arms goes before
  // min_arms, but minradius before maxradius.
  for (const int v : {a.xnum, a.ynum, a.max_arms, a.min_arms, a.minradius, a.maxradius, a.bkcolor}) {
    text += std::to_string(v) + "\n";
  }
  return text;
}

// Runs the tool several times in-process and compares whole outputs: the same seed twice, then a
// shorter run against the longer one, then a neighbouring seed. The shorter run shows that a line
// depends on the seed and its own index, not on how many were asked for.
TEST(RandomLines, AreTheSameForASeedAndTheFirstOfMoreAreTheFirstOfFewer) {
  const ToolRun twenty = run_render({"--random", "20", "--seed", "4242"});
  ASSERT_EQ(twenty.result.status, 0) << twenty.err;
  // With the seed given there is nothing to tell the user; the note naming the seed is for runs
  // without --seed.
  EXPECT_EQ(twenty.err, "");
  EXPECT_EQ(run_render({"--random", "20", "--seed", "4242"}).out, twenty.out);
  const std::vector<std::string> lines = lines_of(twenty.out);
  ASSERT_EQ(lines.size(), 20u);
  // A set drops duplicates, so it keeps 20 entries only if no two lines are equal.
  EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), 20u) << "each picture a line of its own";
  const std::vector<std::string> first = lines_of(run_render({"--random", "12", "--seed", "4242"}).out);
  EXPECT_EQ(first, std::vector<std::string>(lines.begin(), lines.begin() + 12));
  EXPECT_NE(lines_of(run_render({"--random", "20", "--seed", "4243"}).out), lines);
}

// Pinned: a seed names these lines for good, whatever machine or build.
TEST(RandomLines, OfSeedOneAreTheseForGood) {
  // Each line reads detail, mode, two origin divisors, arm count, one number per arm, background:
  // "2 n 2 2 3 20 25 5 0" has 3 arms with 20, 25 and 5. Any change to the order or number of
  // random draws shows up here.
  EXPECT_EQ(run_render({"--random", "3", "--seed", "1"}).out,
            "2 n 2 2 3 20 25 5 0\n"
            "3 n 4 2 4 21 20 19 67 0\n"
            "5 n 2 2 4 17 4 16 4 8\n");
}

// Calls run_tool directly, because run_render has no way to pass in a seed source.
TEST(RandomLines, WithoutASeedTellTheOneTheyWereMadeWith) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  Environment environment;
  environment.in = &in;
  environment.out = &out;
  environment.err = &err;
  environment.fresh_seed = [] { return 977u; };
  ASSERT_EQ(run_tool({"--random", "4"}, environment).status, 0);
  EXPECT_EQ(err.str(), "gyroglyphicon-render: --random: seed 977 (--seed 977 makes these lines again)\n");
  EXPECT_EQ(out.str(), run_render({"--random", "4", "--seed", "977"}).out);
}

// The ranges the manual page states, each within what the dialogue accepts.
TEST(RandomLines, AnswersLieInTheStatedRangesAndEveryLineIsOneTheToolAccepts) {
  // Asks the generator directly, since the printed line holds the arm count and the numbers per
  // arm but not the ranges they were drawn from.
  for (std::uint64_t i = 0; i < 500; ++i) {
    const RandomPicture made = random_picture(31337, i);
    const Answers& a = made.answers;
    SCOPED_TRACE("picture " + std::to_string(i) + ": " + format_summary_line(made.line));
    EXPECT_TRUE(a.detail >= 1 && a.detail <= 5);
    EXPECT_TRUE(a.ch == 'n' || a.ch == 'y');
    if (a.ch == 'y') {
      EXPECT_TRUE(a.offset >= 1 && a.offset <= 20);
    }
    EXPECT_TRUE(a.xnum >= 2 && a.xnum <= 4 && a.ynum >= 2 && a.ynum <= 4);
    // The lower end may equal the upper one but not pass it; 2 and 2 is a valid arm range.
    EXPECT_TRUE(a.max_arms >= 2 && a.max_arms <= 5 && a.min_arms >= 2 && a.min_arms <= a.max_arms);
    EXPECT_TRUE(a.maxradius >= 2 && a.maxradius <= 4 && a.minradius >= 10 && a.minradius <= 80);
    // Backgrounds 1 to 7 must not turn up.
    EXPECT_TRUE(a.bkcolor == 0 || (a.bkcolor >= 8 && a.bkcolor <= 15));
    // Formats the line and parses it back, as a user would who copies it from the output into the
    // tool.
    const ParsedLine parsed = parse_summary_line(format_summary_line(made.line));
    ASSERT_TRUE(parsed) << describe(parsed.error(), 1);
    // The arm count in the line must be one the answers allow: with min_arms 2 and max_arms 4 it
    // may be 2, 3 or 4.
    EXPECT_TRUE(made.line.num_arms >= a.min_arms && made.line.num_arms <= a.max_arms);
  }
}

// The program itself, given the answers at that clock (any second with the
// same low 16 bits), prints the line the tool wrote.
TEST(RandomLines, AreWhatTheProgramPrintsForTheirAnswersAtTheirClock) {
  const std::vector<std::string> lines = lines_of(run_render({"--random", "6", "--seed", "2026"}).out);
  ASSERT_EQ(lines.size(), 6u);
  for (std::uint64_t i = 0; i < lines.size(); ++i) {
    const RandomPicture made = random_picture(2026, i);
    // Ten passes are enough, as only the printed line matters here and not the picture.
    gyro::testing::Script script = gyro::testing::Script::piped(typed(made.answers)).escape_after(10);
    // Adding 3 * 65536 = 196608 leaves the low 16 bits alone: a clock of 5 becomes 196613, which
    // is again 5 modulo 65536. The program must therefore print the same line at a different
    // second.
    script.clock_seconds = std::int64_t{made.clock} + 3 * 65536;
    const gyro::testing::Outcome program = gyro::testing::run(script);
    ASSERT_EQ(program.result.status, 1) << program.err;
    // lines_of removed the newline that the program prints, so it is put back before comparing.
    EXPECT_EQ(program.out, lines[i] + "\n") << "answers:\n" << typed(made.answers) << "clock " << made.clock;
  }
}

// Two lines and one -o name: the tool puts -1 and -2 before the extension. The exact list of names
// also shows that no plain r.png is left beside them.
TEST(RandomLines, AreDrawnLikeAnyLinesAndNumberedFromOne) {
  ScratchDirectory directory;
  const ToolRun run = run_render({"--random", "2", "--seed", "5", "--passes", "1000", "-o", directory.file("r.png")});
  ASSERT_EQ(run.result.status, 0) << run.err;
  EXPECT_EQ(lines_of(run.out).size(), 2u);
  EXPECT_EQ(directory.names(), (std::vector<std::string>{"r-1.png", "r-2.png"}));
}

// A command line the tool must refuse, with the message expected between the program's name and
// the hint about --help.
struct BadExploreOptions {
  std::vector<std::string> arguments;
  std::string message;
};

class ExploreArguments : public ::testing::TestWithParam<BadExploreOptions> {};

TEST_P(ExploreArguments, ThatCannotWorkAreRefusedBeforeAnything) {
  ScratchDirectory directory;
  std::vector<std::string> arguments = GetParam().arguments;
  // The table is built before any scratch directory exists, so its rows write OUT where a path
  // belongs, and the real path is filled in here.
  for (std::string& argument : arguments) {
    if (argument == "OUT") argument = directory.file("x.png");
  }
  // A valid line waits on standard input, so a refusal can come only from the options and not from
  // a missing line.
  const ToolRun run = run_render(arguments, "1 n 2 2 1 2 0\n");
  EXPECT_EQ(run.result.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            std::string{"gyroglyphicon-render: "} + GetParam().message + "\nTry 'gyroglyphicon-render --help'.\n");
  // An empty directory shows that the output file was not even created before the refusal.
  EXPECT_EQ(directory.names(), std::vector<std::string>{});
}

// The number rows sit just outside their limits: 0 and 10001 around 1 to 10000, and 4294967296,
// one more than 32 bits hold. The others pair options that exclude each other or leave out one
// that is needed. Messages are compared in full, so rewording one in the tool means changing it
// here too.
INSTANTIATE_TEST_SUITE_P(
    Table, ExploreArguments,
    ::testing::Values(
        BadExploreOptions{{"--random", "0"}, "option '--random' needs a whole number from 1 to 10000: '0'"},
        BadExploreOptions{{"--random", "10001"}, "option '--random' needs a whole number from 1 to 10000: '10001'"},
        BadExploreOptions{{"--random", "2", "--seed", "4294967296"},
                          "option '--seed' needs a whole number from 0 to 4294967295: '4294967296'"},
        BadExploreOptions{{"--seed", "3", "-o", "OUT"}, "--seed needs --random"},
        BadExploreOptions{{"--random", "2", "3 n 2 2 1 2 0"}, "--random makes its own lines: no summary line with it"},
        BadExploreOptions{{"--random", "2", "--vary", "detail=1..2"}, "--random or --vary: not both"},
        BadExploreOptions{{"--vary", "detail=1..2", "--vary", "xnum=1..2"}, "one --vary at a time"},
        BadExploreOptions{{"--labels", "-o", "OUT"}, "--labels needs --sheet"},
        BadExploreOptions{{"--gallery", ""}, "option '--gallery' needs a directory, not an empty name"},
        BadExploreOptions{{"--gallery", "g", "-o", "OUT"},
                          "--gallery writes its own files: not with -o, --window or --terminal"},
        BadExploreOptions{{"--gallery", "g", "--window"},
                          "--gallery writes its own files: not with -o, --window or --terminal"},
        BadExploreOptions{{"--gallery", "g", "--scale", "2"},
                          "--gallery takes --scale 1/K only: its thumbnails are the pictures made smaller"}));

}  // namespace
}  // namespace gyro::replay::testing
