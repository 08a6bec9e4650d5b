// What the user is told of the picture they stopped: the count line after
// the summary line, on standard error when it is a terminal.
#include <gtest/gtest.h>

#include <string>

#include "control/driver.h"
#include "harness.h"

namespace gyro::testing {
namespace {

const char* const answers = "2\nn\n2\n2\n1\n1\n40\n2\n0\n";

TEST(CountLine, SaysThePassesAndTheReplayCommand) {
  EXPECT_EQ(count_line(12345, "3 n 2 2 3 40 7 12 0"),
            "gyroglyphicon: stopped at 12345 passes; gyroglyphicon-render --passes 12345 '3 n 2 2 3 40 7 12 0' "
            "draws it again");
}

TEST(CountLine, FollowsTheSummaryLineOnATerminalOnly) {
  Script script = Script::piped(answers).escape_after(777);
  script.error_is_terminal = true;
  const Outcome on_terminal = run(script);
  ASSERT_EQ(on_terminal.result.status, 1);
  const std::string line = on_terminal.out.substr(0, on_terminal.out.size() - 1);
  EXPECT_EQ(on_terminal.err, "gyroglyphicon: stopped at 777 passes; gyroglyphicon-render --passes 777 '" + line +
                                 "' draws it again\n");

  script.error_is_terminal = false;
  const Outcome in_a_log = run(script);
  EXPECT_EQ(in_a_log.out, on_terminal.out) << "the summary line is unchanged";
  EXPECT_EQ(in_a_log.err, "");
}

TEST(CountLine, IsNotWrittenWhenTheSummaryLineIsLost) {
  Script script = Script::piped(answers).escape_after(5);
  script.error_is_terminal = true;
  script.output_failure = WriteFailure{"No space left on device"};
  const Outcome o = run(script);
  EXPECT_EQ(o.result.status, summary_lost_status);
  EXPECT_EQ(o.err, std::string{summary_lost_prefix} + "No space left on device\n");
}

}  // namespace
}  // namespace gyro::testing
