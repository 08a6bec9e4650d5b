// Why the window could not be had, or stopped showing the picture: a line on
// standard error, while standard output keeps exactly what it always says.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control/driver.h"
#include "models/keys/keyboard_buffer.h"
#include "backends/memory/test_doubles.h"

namespace gyro {
namespace {

const char* const answers = "3\nn\n2\n2\n3\n3\n40\n2\n0\n";

TEST(DisplayFailure, TheReasonGoesToStandardErrorAndTheReportToStandardOutput) {
  auto memory = std::make_unique<MemoryBackends>();
  memory->display.can_open = false;
  memory->display.failure = "DISPLAY is not set";
  memory->streams.input = answers;
  memory->terminal.typed.push_back(keys::character('q'));
  const RunResult result = run_program(memory->backends());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(memory->streams.error, "gyroglyphicon: no window: DISPLAY is not set\n");
  EXPECT_EQ(memory->streams.output, "Graphics error: Graphics hardware not detected\nPress any key to halt:");
}

TEST(DisplayFailure, TroubleInAnOpenWindowIsToldAtTheEnd) {
  auto memory = std::make_unique<MemoryBackends>();
  memory->display.trouble_text = "cannot lock the texture: out of memory";
  memory->streams.input = answers;
  memory->terminal.keys_at_poll = {{5, {ESC}}, {6, {ESC}}};
  const RunResult result = run_program(memory->backends());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(memory->streams.error, "gyroglyphicon: window: cannot lock the texture: out of memory\n");
  EXPECT_EQ(memory->streams.output, "3 n 2 2 3 36 15 25 0\n") << "the summary line, as ever";
}

}  // namespace
}  // namespace gyro
