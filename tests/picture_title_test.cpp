// The title the picture carries, in the window and in the terminal.
#include "models/display/picture_title.h"

#include <gtest/gtest.h>

namespace gyro {
namespace {

TEST(PictureTitle, SaysThePassesTheTempoAndWhatSAndEscDo) {
  EXPECT_EQ(picture_title(12345, false, Tempo::per_second(4'000)),
            "GYROGLYPHICON \u2014 12,345 passes \u2014 4 k/s (\u2212/+) \u2014 Esc stops");
  // A tempo left out reads as unpaced.
  EXPECT_EQ(picture_title(1234, false), "GYROGLYPHICON \u2014 1,234 passes \u2014 unpaced (\u2212/+) \u2014 Esc stops");
  // A stopped picture shows no tempo, although 250 per second is passed here; the keys on offer
  // are now s and Esc.
  EXPECT_EQ(picture_title(99, true, Tempo::per_second(250)),
            "GYROGLYPHICON \u2014 stopped at 99 passes \u2014 s saves \u2014 Esc closes");
  // The note about the saved file takes the place of the offer to save.
  EXPECT_EQ(picture_title(1'000'000, true, {}, "saved gyroglyphicon-3_n_2_2_1_40_0-1000000.png"),
            "GYROGLYPHICON \u2014 stopped at 1,000,000 passes \u2014 saved gyroglyphicon-3_n_2_2_1_40_0-1000000.png "
            "\u2014 Esc closes");
}

}  // namespace
}  // namespace gyro
