// The title on the terminal's bottom row: where it is written, in which
// colours, and cut to the terminal's width by characters, not bytes.
#include <gtest/gtest.h>

#include "models/display/status_row.h"
#include "models/display/picture_title.h"

namespace gyro {
namespace {

TEST(StatusRow, IsWrittenOnItsRowInTheTextScreensColoursAndTheCursorComesBack) {
  EXPECT_EQ(status_row_bytes("1,234 passes", 80, 25), "\x1b" "7\x1b[25;1H\x1b[0;37;40m1,234 passes\x1b[K\x1b[0m\x1b" "8");
}

TEST(StatusRow, IsCutToTheWidthCountingCharacters) {
  const std::string text = picture_status(12345, false, Tempo::per_second(4'000));
  ASSERT_EQ(text, "12,345 passes \u2014 4 k/s (\u2212/+) \u2014 Esc stops");
  // 14 characters up to and with the dash, which is three bytes.
  EXPECT_EQ(status_row_bytes(text, 15, 3), "\x1b" "7\x1b[3;1H\x1b[0;37;40m12,345 passes \u2014\x1b[K\x1b[0m\x1b" "8");
  EXPECT_EQ(status_row_bytes(text, 14, 3), "\x1b" "7\x1b[3;1H\x1b[0;37;40m12,345 passes \x1b[K\x1b[0m\x1b" "8");
  EXPECT_EQ(status_row_bytes(text, 200, 3), "\x1b" "7\x1b[3;1H\x1b[0;37;40m" + text + "\x1b[K\x1b[0m\x1b" "8");
  EXPECT_EQ(status_row_bytes(text, 0, 3), "");
  EXPECT_EQ(status_row_bytes(text, 80, 0), "");
}

}  // namespace
}  // namespace gyro
