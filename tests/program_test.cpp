// The whole program on the in-memory backends: dialogue, driver, summary
// line, keys and failure report.
#include <gtest/gtest.h>

#include "control/dialogue.h"
#include "harness.h"

namespace gyro::testing {
namespace {

const char* const plain_run = "3\nn\n2\n2\n3\n3\n40\n2\n0\n";

TEST(Program, RunsToTheSummaryLineAndEndsWithStatusOne) {
  const Outcome o = run(Script::piped(plain_run).escape_after(10));
  EXPECT_EQ(o.result.status, 1);
  EXPECT_EQ(o.err, "");
  // Seed 0: the first draw picks the number of arms, the next three the
  // divisors 2 + r % 39.
  RandomGenerator generator{0};
  generator.next();
  std::string expected = "3 n 2 2 3 ";
  for (int k = 0; k < 3; ++k) expected += std::to_string(generator.next() % 39 + 2) + " ";
  EXPECT_EQ(o.out, expected + "0\n");
  EXPECT_EQ(o.display_closes, 1u);
  EXPECT_EQ(o.terminal_restores, 1u);
  EXPECT_EQ(o.screen.row_text(0), std::string(80, ' ')) << "the text screen is cleared before the line";
}

}  // namespace
}  // namespace gyro::testing
