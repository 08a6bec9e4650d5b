// The title the picture carries, in the window and in the terminal.
#include "models/display/picture_title.h"

#include <gtest/gtest.h>

namespace gyro {
namespace {

TEST(PictureTitle, SaysThePassesAndWhatEscDoes) {
  EXPECT_EQ(picture_title(1234, false), "GYROGLYPHICON \u2014 1234 passes \u2014 Esc stops");
  EXPECT_EQ(picture_title(99, true), "GYROGLYPHICON \u2014 stopped at 99 passes \u2014 Esc closes");
}

}  // namespace
}  // namespace gyro
