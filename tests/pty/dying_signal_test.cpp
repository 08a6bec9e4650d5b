// A signal that ends the program arriving while a large image is on its
// way to a slow terminal: the picture's writing stops before the terminal
// is given back, and the terminal is left in its ground state, off the
// alternate screen, the cursor shown, nothing of the picture on the shell's
// screen, its modes as they were; whatever byte the image had reached.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>

#include "picture_runs.h"
#include "screen_model.h"

namespace gyro::pty {
namespace {

using namespace std::chrono_literals;

struct Signal {
  const char* name;
  int number;
};

void PrintTo(const Signal& signal, std::ostream* out) { *out << signal.name; }

constexpr Signal signals[] = {{"Usr1", SIGUSR1}, {"Abrt", SIGABRT}, {"Segv", SIGSEGV}, {"Term", SIGTERM}};

// 3840 x 2160 pixels: megabytes a frame in sixel.
constexpr TerminalSize huge_terminal{240, 80, 3840, 2160};

using Case = std::tuple<PictureKind, Signal>;

class DyingSignal : public testing::TestWithParam<Case> {};

TEST_P(DyingSignal, LeavesNoPictureOnTheShellsScreen) {
  const auto& [kind, signal] = GetParam();
  // Several times: where in the image the signal lands is chance.
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    ProgramInPty program(picture_launch(kind, huge_terminal));
    ASSERT_TRUE(program.started());
    program.read(Reading::slowly);
    ASSERT_TRUE(picture_begun(program, kind, 60s)) << program.standard_error();
    // Well into the image.
    const std::size_t begun = program.screen_bytes().size();
    ASSERT_TRUE(program.wait_for_screen([&](const std::string& b) { return b.size() > begun + 20000; }, 30s));

    program.send_signal(signal.number);
    // Read the rest as fast as it comes, so that a picture left writing
    // would show.
    program.read(Reading::all);
    const std::optional<int> status = program.wait_for_end(20s);
    ASSERT_TRUE(status.has_value()) << "still running after the signal";
    EXPECT_EQ(*status, 128 + signal.number);
    expect_terminal_as_found(program);
  }
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
  const auto& [kind, signal] = info.param;
  return std::string{kind.name} + "_" + signal.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, DyingSignal,
                         testing::Combine(testing::Values(cells, sixel, kitty), testing::ValuesIn(signals)),
                         case_name);

}  // namespace
}  // namespace gyro::pty
