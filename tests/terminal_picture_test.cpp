// The picture as the terminal shows it: its scale, its frame and its cells.
#include "models/display/terminal_picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace gyro {
namespace {

TEST(TerminalPicture, FitsThePixelsAtAWholeNumberScale) {
  struct Case {
    int width, height, magnify, reduce;
  };
  for (const Case c : {Case{640, 480, 1, 1}, Case{1279, 959, 1, 1}, Case{1280, 960, 2, 1}, Case{1920, 1000, 2, 1},
                       Case{3000, 1440, 3, 1}, Case{639, 480, 1, 2}, Case{320, 240, 1, 2}, Case{319, 400, 1, 3},
                       Case{800, 200, 1, 3}, Case{1, 1, 1, 640}, Case{0, 0, 1, 1},
                       // The largest believed, and beyond it: as of unknown size.
                       Case{16384, 16384, 25, 1}, Case{16385, 960, 1, 1}, Case{99999999, 99999999, 1, 1},
                       Case{2147483647, 2147483647, 1, 1}}) {
    const PictureFit fit = fit_pixels(c.width, c.height);
    EXPECT_EQ(fit.magnify, c.magnify) << c.width << "x" << c.height;
    EXPECT_EQ(fit.reduce, c.reduce) << c.width << "x" << c.height;
    if (c.width > 0) {
      // What it gives fits, and a scale one larger would not.
      const int width = (Surface::width + fit.reduce - 1) / fit.reduce * fit.magnify;
      const int height = (Surface::height + fit.reduce - 1) / fit.reduce * fit.magnify;
      EXPECT_LE(width, c.width);
      EXPECT_LE(height, c.height);
    }
  }
}

// What a hostile or broken terminal says of its size never makes a picture
// wider or taller than any terminal shows; where its pixels cannot be
// believed, the picture fits its cells at 8 x 16 pixels a cell.
TEST(TerminalPicture, FitsAnImageToWhatTheTerminalSays) {
  struct Case {
    std::int64_t columns, rows, x_pixels, y_pixels;
    bool keep_last_row;
    int magnify, reduce;
  };
  constexpr std::int64_t int_max = 2147483647;
  for (const Case c : {
           Case{160, 50, 1280, 1000, false, 2, 1},
           // One row short: 990 x 29 / 30 = 957 pixels, too few for scale 2.
           Case{100, 30, 1280, 990, false, 2, 1},
           Case{100, 30, 1280, 990, true, 1, 1},
           Case{100, 30, 16384, 16384, false, 25, 1},
           // Unbelievable: 100 x 30 cells are 800 x 480, 200 x 60 are 1600 x 960.
           Case{100, 30, 16385, 16385, false, 1, 1},
           Case{100, 30, 99999999, 99999999, false, 1, 1},
           Case{200, 60, 99999999, 99999999, false, 2, 1},
           Case{100, 30, 65535, 65535, false, 1, 1},
           // 80 x 23 rows: 640 x 368 pixels; 120 x 49: 960 x 784.
           Case{80, 24, int_max, int_max, true, 1, 2},
           Case{120, 50, int_max, int_max, true, 1, 1},
           // Half said: the cells.
           Case{80, 24, 1280, 0, false, 1, 2},
           // Countless cells: no more than the largest picture.
           Case{65535, 65535, 0, 0, false, 25, 1},
           Case{int_max, int_max, int_max, int_max, true, 25, 1},
           // Nothing known: as it is.
           Case{0, 0, 0, 0, false, 1, 1},
       }) {
    const PictureFit fit = fit_image({c.columns, c.rows, c.x_pixels, c.y_pixels}, c.keep_last_row);
    EXPECT_EQ(fit.magnify, c.magnify) << c.columns << "x" << c.rows << ", " << c.x_pixels << "x" << c.y_pixels;
    EXPECT_EQ(fit.reduce, c.reduce) << c.columns << "x" << c.rows << ", " << c.x_pixels << "x" << c.y_pixels;
  }
}

TEST(TerminalPicture, FrameNeverLargerThanTheLargestTextArea) {
  Surface surface;
  surface.reset();
  const ColourGrid frame = frame_colours(surface, {1000, 1});
  EXPECT_EQ(frame.width, 16000);
  EXPECT_EQ(frame.height, 12000);
  EXPECT_EQ(frame.colours.size(), std::size_t{16000} * 12000);
}

TEST(TerminalPicture, FitsTheCellsTwoPixelsToACell) {
  struct Case {
    int columns, rows, reduce;
  };
  // 80 x 24: 64 x 48 pixels in 64 x 24 cells; 100 x 30: 80 x 60 in 80 x 30.
  for (const Case c : {Case{80, 24, 10}, Case{100, 30, 8}, Case{640, 240, 1}, Case{1000, 1000, 1}, Case{20, 100, 32}}) {
    EXPECT_EQ(fit_cells(c.columns, c.rows).reduce, c.reduce) << c.columns << "x" << c.rows;
    EXPECT_EQ(fit_cells(c.columns, c.rows).magnify, 1);
  }
}

TEST(TerminalPicture, FrameShowsTheBackgroundAndKeepsThinTrails) {
  Surface surface;
  surface.reset();
  surface.set_background(1);
  surface.put(3, 5, 14);
  const ColourGrid reduced = frame_colours(surface, {1, 4});
  ASSERT_EQ(reduced.width, 160);
  ASSERT_EQ(reduced.height, 120);
  EXPECT_EQ(reduced.at(0, 1), 14);  // lit wins
  EXPECT_EQ(reduced.at(1, 1), 1);   // colour 0 looks like the background
  const ColourGrid magnified = frame_colours(surface, {2, 1});
  ASSERT_EQ(magnified.width, 1280);
  ASSERT_EQ(magnified.height, 960);
  for (int y = 10; y < 12; ++y) {
    for (int x = 6; x < 8; ++x) EXPECT_EQ(magnified.at(x, y), 14);
  }
  EXPECT_EQ(magnified.at(8, 10), 1);
  EXPECT_EQ(magnified.at(6, 12), 1);
}

ColourGrid grid_of(int width, int height, std::uint8_t colour) {
  return {width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), colour)};
}

int half_blocks(const std::string& bytes) {
  int count = 0;
  for (std::size_t at = bytes.find("\u2580"); at != std::string::npos; at = bytes.find("\u2580", at + 1)) ++count;
  return count;
}

TEST(TerminalPicture, CellsUpperPixelForegroundLowerBackground) {
  ColourGrid picture = grid_of(1, 2, 0);
  picture.colours = {4, 1};  // red over blue
  // ANSI's red is 1 and blue 4.
  EXPECT_EQ(cell_updates(picture, {}), "\x1b[1;1H\x1b[31;44m\u2580\x1b[0m");
  picture.colours = {15, 8};
  EXPECT_EQ(cell_updates(picture, {}), "\x1b[1;1H\x1b[97;100m\u2580\x1b[0m");
}

TEST(TerminalPicture, OnlyChangedCellsAreSent) {
  const ColourGrid before = grid_of(8, 6, 0);
  EXPECT_EQ(half_blocks(cell_updates(before, {})), 8 * 3);
  EXPECT_EQ(cell_updates(before, before), "");
  ColourGrid after = before;
  after.colours[2 * 8 + 5] = 12;  // (5, 2): the cell in row 2, column 6
  after.colours[5 * 8 + 0] = 12;  // (0, 5): row 3, column 1
  const std::string bytes = cell_updates(after, before);
  EXPECT_EQ(half_blocks(bytes), 2);
  EXPECT_NE(bytes.find("\x1b[2;6H"), std::string::npos);
  EXPECT_NE(bytes.find("\x1b[3;1H"), std::string::npos);
  // Of another size: all again.
  EXPECT_EQ(half_blocks(cell_updates(after, grid_of(4, 6, 0))), 8 * 3);
}

TEST(TerminalPicture, OddHeightEndsInBlack) {
  ColourGrid picture = grid_of(1, 1, 14);
  EXPECT_EQ(cell_updates(picture, {}), "\x1b[1;1H\x1b[93;40m\u2580\x1b[0m");
}

}  // namespace
}  // namespace gyro
