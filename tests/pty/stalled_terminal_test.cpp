// Endings while the terminal takes nothing more: its reader stopped, or its
// output suspended by Ctrl-S (XOFF). Each must end the program while the
// terminal still reads nothing, with the status of that ending, the summary
// line and the modes as they were; once the terminal reads again it is in
// its ground state, off the alternate screen, the cursor shown, and nothing
// of the picture is on the shell's screen.
#include <gtest/gtest.h>

#include <csignal>
#include <ostream>
#include <string>
#include <thread>

#include "picture_runs.h"
#include "screen_model.h"

namespace gyro::pty {
namespace {

using namespace std::chrono_literals;

enum class Stall { reader_stopped, output_suspended };

struct Ending {
  const char* name;
  void (*act)(ProgramInPty&);
  int status;
};

void two_escapes(ProgramInPty& program) {
  program.type("\x1b");
  // Two keys, not one sequence: well past the wait for the rest of one.
  std::this_thread::sleep_for(200ms);
  program.type("\x1b");
}

void PrintTo(Stall how, std::ostream* out) { *out << (how == Stall::reader_stopped ? "reader stopped" : "Ctrl-S"); }
void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

constexpr Ending endings[] = {
    {"EscEsc", two_escapes, 1},
    {"CtrlC", [](ProgramInPty& p) { p.type("\x03"); }, 130},
    {"Term", [](ProgramInPty& p) { p.send_signal(SIGTERM); }, 143},
    {"Hup", [](ProgramInPty& p) { p.send_signal(SIGHUP); }, 129},
    {"Quit", [](ProgramInPty& p) { p.send_signal(SIGQUIT); }, 131},
};

// Large enough that a frame is more than the terminal's buffers hold.
constexpr TerminalSize large_terminal{200, 60, 1600, 1200};

// Until the program's writes cannot go on: the buffers between it and the
// terminal full, or its output held since the Ctrl-S was taken.
bool stall(ProgramInPty& program, Stall how) {
  if (how == Stall::reader_stopped) {
    program.read(Reading::none);
    return program.wait_for_screen([&](const std::string&) { return program.unread_bytes() >= 4000; }, 10s);
  }
  program.type("\x13");
  std::size_t seen = 0;
  auto quiet_since = std::chrono::steady_clock::now();
  return program.wait_for_screen(
      [&](const std::string& bytes) {
        const auto now = std::chrono::steady_clock::now();
        if (bytes.size() != seen) {
          seen = bytes.size();
          quiet_since = now;
        }
        return now - quiet_since >= 500ms;
      },
      10s);
}

using Case = std::tuple<PictureKind, Stall, Ending>;

class StalledTerminal : public testing::TestWithParam<Case> {};

TEST_P(StalledTerminal, EndsWhileTheTerminalTakesNothing) {
  const auto& [kind, how, ending] = GetParam();
  ProgramInPty program(picture_launch(kind, large_terminal));
  ASSERT_TRUE(program.started());
  ASSERT_TRUE(picture_begun(program, kind, 30s)) << program.standard_error();
  ASSERT_TRUE(stall(program, how)) << "the terminal's output never stalled";

  ending.act(program);
  const std::optional<int> status = program.wait_for_end(10s);
  // Only now does the terminal read again.
  program.read(Reading::all);
  if (how == Stall::output_suspended) program.type("\x11");
  ASSERT_TRUE(status.has_value()) << "still running while the terminal took nothing";
  EXPECT_EQ(*status, ending.status);
  EXPECT_TRUE(is_plain_summary(program.standard_output())) << program.standard_output();
  EXPECT_EQ(program.standard_error(), "");
  expect_terminal_as_found(program);
}

std::string case_name(const testing::TestParamInfo<Case>& info) {
  const auto& [kind, how, ending] = info.param;
  return std::string{kind.name} + (how == Stall::reader_stopped ? "_ReaderStopped_" : "_CtrlS_") + ending.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, StalledTerminal,
                         testing::Combine(testing::Values(cells, sixel, kitty),
                                          testing::Values(Stall::reader_stopped, Stall::output_suspended),
                                          testing::ValuesIn(endings)),
                         case_name);

}  // namespace
}  // namespace gyro::pty
