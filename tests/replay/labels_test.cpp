// Labels on a contact sheet (--labels): a small sheet compared pixel for
// pixel with one worked out beforehand, and every label read back from a
// sheet's pixels with the font's glyphs equal to its tile's number and line.
#include "replay/images/labels.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "replay/images/pixel_font.h"
#include "replay_support.h"

namespace gyro::replay::testing {
namespace {

// Two empty pictures (no passes drawn) of 40 x 30 side by side: the first on
// black, the second on light red (12), and under them, on the first line's
// black, each label in white: "1: 1 n 2 2 1 2 0" and "2: -7 y -3 2 2 1 2 12",
// broken between words into rows of six characters, then "passes 0".
const std::vector<std::string> fixture_band = {
    ".................................................................................",
    ".................................................................................",
    "..#.................#.....................###....................#####...........",
    ".##.....#..........##....................#...#...#...................#...........",
    "..#.....#...........#.........#.##...........#...#..................#............",
    "..#.................#.........##..#.........#...............###....#.............",
    "..#.....#...........#.........#...#........#.....#................#..............",
    "..#.....#...........#.........#...#.......#......#................#..............",
    ".###...............###........#...#......#####....................#..............",
    ".................................................................................",
    ".................................................................................",
    ".###.........###..........#................................#####........###......",
    "#...#.......#...#........##...................................#........#...#.....",
    "....#...........#.........#..............#...#...............#.............#.....",
    "...#...........#..........#..............#...#........###.....#...........#......",
    "..#...........#...........#...............####.................#.........#.......",
    ".#...........#............#..................#.............#...#........#........",
    "#####.......#####........###..............###...............###........#####.....",
    ".................................................................................",
    ".................................................................................",
    ".###.........###..........................###..........#..........###............",
    "#...#.......#...#........................#...#........##.........#...#...........",
    "....#.......#..##............................#.........#.............#...........",
    "...#........#.#.#...........................#..........#............#............",
    "..#.........##..#..........................#...........#...........#.............",
    ".#..........#...#.........................#............#..........#..............",
    "#####........###.........................#####........###........#####...........",
    ".................................................................................",
    ".................................................................................",
    "...........................................#....###..............................",
    "..........................................##...#...#.............................",
    "####...###...####..####..###...####........#.......#.............................",
    "#...#.....#.#.....#.....#...#.#............#......#..............................",
    "####...####..###...###..#####..###.........#.....#...............................",
    "#.....#...#.....#.....#.#.........#........#....#................................",
    "#......####.####..####...###..####........###..#####.............................",
    ".................................................................................",
    ".................................................................................",
    ".###.............................................................................",
    "#...#............................................................................",
    "#..##....................................####...###...####..####..###...####.....",
    "#.#.#....................................#...#.....#.#.....#.....#...#.#.........",
    "##..#....................................####...####..###...###..#####..###......",
    "#...#....................................#.....#...#.....#.....#.#.........#.....",
    ".###.....................................#......####.####..####...###..####......",
    ".................................................................................",
    ".................................................................................",
    "..........................................###....................................",
    ".........................................#...#...................................",
    ".........................................#..##...................................",
    ".........................................#.#.#...................................",
    ".........................................##..#...................................",
    ".........................................#...#...................................",
    "..........................................###....................................",
    ".................................................................................",
    ".................................................................................",

};

// A 640 x 480 picture at 1/16 is 40 x 30, so the sheet is 40 + 1 + 40 = 81 pixels wide. Glyphs are
// five pixels wide and set six apart: six take 35 pixels, while a seventh would need 41 and not
// fit in 40. The expected image is the picture rows followed by the band above.
TEST(Labels, StandUnderTheirPicturesInTheProgramsOwnFont) {
  ScratchDirectory directory;
  const ToolRun run = run_render(
      {"--quiet", "--passes", "0", "--sheet", "2", "--scale", "1/16", "--labels", "-o", directory.file("sheet.png")},
      "1 n 2 2 1 2 0\n-7 y -3 2 2 1 2 12\n");
  ASSERT_EQ(run.result.status, 0) << run.err;
  const IndexedImage sheet = read_png(directory.file("sheet.png"));
  ASSERT_TRUE(sheet.is_palette) << "still an indexed PNG";
  // Thirty picture rows: 40 black pixels of the first picture and the black pixel between make 41,
  // then 40 of the second picture's colour 12.
  std::vector<std::string> expected(30, std::string(41, '.') + std::string(40, 'c'));
  expected.insert(expected.end(), fixture_band.begin(), fixture_band.end());
  ASSERT_EQ(sheet.width, 81);
  // The size must match before the loop, which uses the sheet's own rows to index expected. The
  // band has 56 rows, six text rows of seven pixels with two blank rows around each, so the height
  // is 86.
  ASSERT_EQ(sheet.height, static_cast<int>(expected.size()));
  for (int y = 0; y < sheet.height; ++y) {
    std::string row;
    for (int x = 0; x < sheet.width; ++x) {
      const std::uint8_t c = sheet.indices[static_cast<std::size_t>(y * sheet.width + x)];
      // A colour other than these three becomes '?', which the expected rows do not contain, so a
      // stray colour fails its row and shows where it stands.
      row += c == 0 ? '.' : c == 15 ? '#' : c == 12 ? 'c' : '?';
    }
    EXPECT_EQ(row, expected[static_cast<std::size_t>(y)]) << "row " << y;
  }
}

// The character whose glyph fills the cell at (left, top), each font pixel
// scale x scale; '\0' when none does.
char glyph_at(const IndexedImage& image, int left, int top, int scale, std::uint8_t ink) {
  // The first glyph in font order that matches is taken. A cell without ink is matched by the
  // font's blank, which read_label relies on for spaces.
  for (const Glyph& glyph : font_glyphs()) {
    bool same = true;
    for (int row = 0; row < glyph_height && same; ++row) {
      for (int column = 0; column < glyph_width && same; ++column) {
        // One pixel is sampled for each font pixel, the top left of its square: at scale 2, column
        // 3 of row 1 is read at (left + 6, top + 2).
        const int x = left + column * scale;
        const int y = top + row * scale;
        // Places beyond the image count as unlit. Without the test on x, a cell over the right
        // edge would read pixels of the next row. A colour other than the ink is unlit too, so the
        // background need not be known.
        const bool lit =
            x < image.width && y < image.height && image.indices[static_cast<std::size_t>(y * image.width + x)] == ink;
        // Ink and glyph must agree both ways: ink where the glyph is blank rules it out as much as
        // missing ink does.
        same = lit == (glyph.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] == '#');
      }
    }
    if (same) return glyph.character;
  }
  return '\0';
}

// A label's rows read glyph by glyph, joined by blanks.
std::string read_label(const IndexedImage& image, int left, int top, int columns, int scale, std::uint8_t ink) {
  std::string text;
  // Stops once a full glyph height no longer fits in the image. The step is larger than a glyph,
  // as it includes the blank rows between text rows.
  for (int y = top; y + glyph_height * scale <= image.height; y += text_line_height * scale) {
    std::string row;
    for (int k = 0; k < columns; ++k) {
      const char c = glyph_at(image, left + k * glyph_advance * scale, y, scale, ink);
      // Keeps what was read so far, so the failed comparison shows how far the label was legible.
      if (c == '\0') return text + "<unreadable>";
      row += c;
    }
    while (!row.empty() && row.back() == ' ') row.pop_back();
    // An empty row ends the label. Bands are as high as the longest label needs, so a shorter one
    // has blank rows under it.
    if (row.empty()) break;
    // The single blank stands for the space at which the label was broken, so a label broken
    // between words reads back as the original text. A word split over two rows would come back
    // with a blank inside and fail.
    text += (text.empty() ? "" : " ") + row;
  }
  return text;
}

// The newline after the last line yields no extra empty entry, so seven printed lines give seven
// strings.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in{text};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One size of sheet: the scale as given to the tool, the picture size it makes of 640 x 480, and
// how many sheet pixels a font pixel is expected to take on each side.
struct LabelledSheet {
  const char* scale;
  int cell_width;
  int cell_height;
  int font_scale;
};

class LabelsReadBack : public ::testing::TestWithParam<LabelledSheet> {};

// The tool prints the random lines it draws, and those printed lines are what the labels are held
// against. The test finds each label by arithmetic from the tile's place, so a label in the wrong
// place fails as well as a wrong text.
TEST_P(LabelsReadBack, AsTheTilesNumberAndLineAndPasses) {
  const LabelledSheet& sheet = GetParam();
  ScratchDirectory directory;
  const ToolRun run = run_render({"--quiet", "--random", "7", "--seed", "11", "--passes", "3000", "--sheet", "3",
                                  "--scale", sheet.scale, "--labels", "-o", directory.file("sheet.png")});
  ASSERT_EQ(run.result.status, 0) << run.err;
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 7u);
  const IndexedImage image = read_png(directory.file("sheet.png"));
  ASSERT_TRUE(image.is_palette);
  // The bands take the first line's background, black for this seed: every
  // label in white. Every band is equally high, that of the longest label.
  const int columns = (sheet.cell_width + sheet.font_scale) / (glyph_advance * sheet.font_scale);
  // Seven tiles in three columns fill two rows and put one tile in a third.
  const int picture_rows = 3;
  // The band's height is worked back from the image: take away the pictures and the two lines
  // between rows, then share the rest among three bands. At 1/4, a height of 422 would give (422 -
  // 360 - 2) / 3 = 20.
  const int band = (image.height - picture_rows * sheet.cell_height - (picture_rows - 1)) / picture_rows;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Tiles are one pixel apart whatever the scale. At 1/4 the fifth tile, i = 4, is in column 1
    // and starts at 161.
    const int left = static_cast<int>(i % 3) * (sheet.cell_width + 1);
    // Passes the full rows above, then the tile's own picture, then the two blank font pixels at
    // the top of its band. With a band of 20 at 1/4, i = 4 gives 141 + 120 + 2 = 263.
    const int top = static_cast<int>(i / 3) * (sheet.cell_height + band + 1) + sheet.cell_height + 2 * sheet.font_scale;
    EXPECT_EQ(read_label(image, left, top, columns, sheet.font_scale, 15),
              std::to_string(i + 1) + ": " + lines[i] + " passes 3000");
  }
}

// A text row holds 26 characters at 1/4, from 161 / 6, and 106 at both other scales, as 641 / 6
// and 1282 / 12 round down alike. The cases are named by index because a test name may not contain
// the slash of "1/4".
INSTANTIATE_TEST_SUITE_P(Scales, LabelsReadBack,
                         ::testing::Values(LabelledSheet{"1/4", 160, 120, 1}, LabelledSheet{"1", 640, 480, 1},
                                           LabelledSheet{"2", 1280, 960, 2}),
                         [](const auto& info) { return std::string{"x"} + std::to_string(info.index); });

}  // namespace
}  // namespace gyro::replay::testing
