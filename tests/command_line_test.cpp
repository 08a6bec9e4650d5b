// The program's arguments.
#include <gtest/gtest.h>

#include <vector>

#include "control/command_line.h"

namespace gyro {
namespace {

// Only the exact spellings count, so -h, help and --help=x still run the program. Other arguments
// are passed over: after 3, --version is found, and it wins over the later --help.
TEST(CommandLine, OnlyHelpAndVersionAreReadAndTheFirstOfThemWins) {
  struct Case {
    std::vector<const char*> arguments;
    CommandLineRequest request;
  };
  const Case cases[] = {
      {{"gyroglyphicon"}, CommandLineRequest::run},
      {{"gyroglyphicon", "--help"}, CommandLineRequest::help},
      {{"gyroglyphicon", "--version"}, CommandLineRequest::version},
      {{"gyroglyphicon", "-h", "--verbose", "help", "--help=x"}, CommandLineRequest::run},
      {{"gyroglyphicon", "3", "--version", "--help"}, CommandLineRequest::version},
  };
  for (const Case& c : cases) {
    // These arrays have no closing null pointer, unlike main's argv, so the reader has to stop at
    // the count.
    EXPECT_EQ(command_line_request(static_cast<int>(c.arguments.size()), c.arguments.data()), c.request)
        << c.arguments.size() << " arguments";
  }
}

// The last tempo wins: 250 and then 16M gives 16000000. A missing, empty, zero or unreadable value
// is a problem and leaves the run unpaced, yet reading goes on, so --hold after an empty --tempo=
// still counts. Near misses such as -tempo and --holds are ignored without a problem.
TEST(CommandLine, TempoAndHoldAreReadAndABadTempoIsAProblem) {
  struct Case {
    std::vector<const char*> arguments;
    std::uint32_t tempo;  // 0: unpaced
    bool hold;
    bool problem;
  };
  const Case cases[] = {
      {{"gyroglyphicon"}, 0, false, false},
      {{"gyroglyphicon", "--tempo", "1000"}, 1'000, false, false},
      {{"gyroglyphicon", "--tempo=4k", "--hold"}, 4'000, true, false},
      {{"gyroglyphicon", "--hold", "--tempo", "unpaced"}, 0, true, false},
      {{"gyroglyphicon", "--tempo", "250", "--tempo", "16M"}, 16'000'000, false, false},
      {{"gyroglyphicon", "--tempo"}, 0, false, true},
      {{"gyroglyphicon", "--tempo", "fast"}, 0, false, true},
      {{"gyroglyphicon", "--tempo=", "--hold"}, 0, true, true},
      {{"gyroglyphicon", "--tempo", "0"}, 0, false, true},
      // The value is taken even when it looks like an option.
      {{"gyroglyphicon", "--tempo", "--hold"}, 0, false, true},
      {{"gyroglyphicon", "-tempo", "5", "--holds", "hold"}, 0, false, false},
  };
  for (const Case& c : cases) {
    const CommandLine line = read_command_line(static_cast<int>(c.arguments.size()), c.arguments.data());
    // Several cases share the label --tempo; the problem text printed with the last check helps
    // tell them apart.
    const std::string name = c.arguments.size() > 1 ? std::string{c.arguments[1]} : "(none)";
    EXPECT_EQ(line.tempo.passes_per_second(), c.tempo) << name;
    EXPECT_EQ(line.hold, c.hold) << name;
    EXPECT_EQ(!line.problem.empty(), c.problem) << name << ": " << line.problem;
  }
}

// The message is compared whole, so a change to its wording or to the limits it quotes has to be
// made here too.
TEST(CommandLine, ABadTempoSaysWhatItTakes) {
  const std::vector<const char*> arguments = {"gyroglyphicon", "--tempo", "fast"};
  EXPECT_EQ(read_command_line(3, arguments.data()).problem,
            "gyroglyphicon: --tempo takes passes a second (1 to 1000000000, or with k or M: 4k, 16M) or unpaced, "
            "not 'fast'");
}

// The usage is searched for three fragments and the rest can be reworded, but the version line
// must match exactly, line end included.
TEST(CommandLine, TheUsagePointsAtTheManualPage) {
  EXPECT_NE(usage_text().find("man 6 gyroglyphicon"), std::string::npos);
  EXPECT_NE(usage_text().find("--tempo N"), std::string::npos);
  EXPECT_NE(usage_text().find("--hold"), std::string::npos);
  EXPECT_EQ(version_text("1.0"), "gyroglyphicon 1.0\n");
}

}  // namespace
}  // namespace gyro
