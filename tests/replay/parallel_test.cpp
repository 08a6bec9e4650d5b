// Lines drawn several at once: the same files, messages and status as one
// after another; and the contact sheet of all of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "models/reduce.h"
#include "replay_support.h"

namespace gyro::replay::testing {
namespace {

// Settling lines (with a message each), a bad file in the middle, and
// lines of different backgrounds.
const char* const lines =
    "1 n 2 2 1 2 0\n"
    "2 n 2 2 2 3 5 1\n"
    "\n"
    "1 n 3 3 1 2 4\n"
    "1 y 3 2 2 1 4 2\n"
    "1 n 2 2 1 3 0\n";

struct Rendered {
  ToolRun run;
  std::vector<std::string> names;
  std::vector<std::string> contents;
};

Rendered render_all(const std::string& jobs) {
  ScratchDirectory directory;
  // Line 2's file cannot replace a directory.
  std::filesystem::create_directory(directory.file("p-2.png"));
  Rendered rendered;
  rendered.run = run_render({"-j", jobs, "-o", directory.file("p.png")}, lines);
  for (const std::string& name : directory.names()) {
    rendered.names.push_back(name);
    if (!std::filesystem::is_directory(directory.file(name)))
      rendered.contents.push_back(read_text(directory.file(name)));
  }
  // The scratch directory's name differs from run to run.
  for (std::size_t at; (at = rendered.run.err.find(directory.file(""))) != std::string::npos;) {
    rendered.run.err.replace(at, directory.file("").size(), "DIR/");
  }
  return rendered;
}

TEST(Parallel, DrawsWhatOneAfterAnotherDraws) {
  const Rendered alone = render_all("1");
  EXPECT_EQ(alone.run.result.status, 1) << "line 2 failed; the others were drawn";
  EXPECT_EQ(alone.names, (std::vector<std::string>{"p-1.png", "p-2.png", "p-4.png", "p-5.png", "p-6.png"}));
  EXPECT_EQ(alone.run.err.find("line 1: the picture stopped changing"),
            alone.run.err.find("gyroglyphicon-render: ") + 22)
      << alone.run.err;
  for (const char* jobs : {"2", "3", "8"}) {
    const Rendered together = render_all(jobs);
    EXPECT_EQ(together.run.result.status, alone.run.result.status) << jobs;
    EXPECT_EQ(together.run.err, alone.run.err) << jobs << " at once";
    EXPECT_EQ(together.names, alone.names) << jobs;
    EXPECT_TRUE(together.contents == alone.contents) << jobs << ": the files differ";
  }
}

TEST(Parallel, TellsEachLinesMessagesInInputOrder) {
  const Rendered together = render_all("4");
  std::vector<std::size_t> at;
  for (const char* line : {"line 1: ", "line 2: ", "line 4: ", "line 5: ", "line 6: "})
    at.push_back(together.run.err.find(line));
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end())) << together.run.err;
  EXPECT_EQ(std::count(at.begin(), at.end(), std::string::npos), 0) << together.run.err;
}

// The pixels that differ, with the first of them, for a readable failure.
::testing::AssertionResult same_grid(const ColourGrid& expected, const ColourGrid& actual) {
  if (expected.width != actual.width || expected.height != actual.height) {
    return ::testing::AssertionFailure() << expected.width << " x " << expected.height << " expected, " << actual.width
                                         << " x " << actual.height << " found";
  }
  int differing = 0;
  std::string first;
  for (int y = 0; y < expected.height; ++y) {
    for (int x = 0; x < expected.width; ++x) {
      if (expected.at(x, y) == actual.at(x, y)) continue;
      if (differing++ == 0) {
        first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + std::to_string(expected.at(x, y)) +
                " expected, " + std::to_string(actual.at(x, y)) + " found";
      }
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differing << " pixels differ, the first at " << first;
}

ColourGrid tile_of(const IndexedImage& sheet, int left, int top, int width, int height) {
  ColourGrid tile;
  tile.width = width;
  tile.height = height;
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x)
      tile.colours.push_back(sheet.indices[static_cast<std::size_t>(y * sheet.width + x)]);
  }
  return tile;
}

// "Lit wins" as its rule reads, written apart from the code under test: the
// picture read row by row, each block takes the first lit pixel that falls
// in it, which is its first in its own rows read in order.
ColourGrid lit_wins_by_rule(const ColourGrid& picture, int block) {
  ColourGrid reduced{(picture.width + block - 1) / block, (picture.height + block - 1) / block, {}};
  reduced.colours.assign(static_cast<std::size_t>(reduced.width * reduced.height), 0);
  for (int y = 0; y < picture.height; ++y) {
    for (int x = 0; x < picture.width; ++x) {
      std::uint8_t& place = reduced.colours[static_cast<std::size_t>((y / block) * reduced.width + x / block)];
      if (place == 0) place = picture.at(x, y);
    }
  }
  return reduced;
}

// The line's own PNG, reduced by lit wins, its background as the standard
// colour it shows.
ColourGrid expected_tile(const std::string& line, int reduction, int background, ScratchDirectory& directory) {
  const std::string png = directory.file("single.png");
  EXPECT_EQ(run_render({"--passes", "20000", "-o", png, line}).result.status, 0);
  const IndexedImage image = read_png(png);
  ColourGrid tile = lit_wins_by_rule(ColourGrid{image.width, image.height, image.indices}, reduction);
  for (std::uint8_t& c : tile.colours) c = c == 0 ? static_cast<std::uint8_t>(background) : c;
  return tile;
}

// A sheet painted by hand: a colour everywhere, rectangles, single pixels.
struct Painting {
  ColourGrid grid;
  Painting(int width, int height, std::uint8_t colour)
      : grid{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), colour)} {}
  Painting& rectangle(int left, int top, int width, int height, std::uint8_t colour) {
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) grid.colours[static_cast<std::size_t>(y * grid.width + x)] = colour;
    }
    return *this;
  }
  Painting& pixel(int x, int y, std::uint8_t colour) { return rectangle(x, y, 1, 1, colour); }
};

// The first three passes of three lines, worked out by hand from the rules
// of the pass (centre (319, 239); the offsets truncated toward zero):
// - "1 n 2 2 1 2 4", one arm of radius 639/2 = 319 and period 319: steps 0,
//   1, 2 at 1.13, 2.26 and 3.39 degrees, offsets (318.94, 6.28), (318.75,
//   12.56) and (318.44, 18.84): (637, 233), (637, 227), (637, 221), colour 1.
// - "3 n 2 2 2 4 8 6", radii 159 and 79, periods 477 and 237: arm 0 at (477,
//   237), arm 1 at (555, 235), arm 0 again at (477, 235), all colour 1.
// - "3 n 2 2 3 4 6 214 9", radii 159, 106 and 2, periods 477, 318 and 6:
//   arm 0 at (477, 237), arm 1 at 477 + 105, 237 - 2 = (582, 235) in colour
//   1, arm 2 at 60 degrees, offsets (1.00, 1.73), at (583, 234) in colour 2.
const char* const three_short_lines = "1 n 2 2 1 2 4\n3 n 2 2 2 4 8 6\n3 n 2 2 3 4 6 214 9\n";

TEST(Sheet, ReducedByFourIsTheHandWorkedSheet) {
  ScratchDirectory directory;
  const std::string sheet_file = directory.file("sheet.png");
  const ToolRun run =
      run_render({"--passes", "3", "--sheet", "2", "--scale", "1/4", "-o", sheet_file}, three_short_lines);
  ASSERT_EQ(run.result.status, 0) << run.err;
  // Two columns of 160 x 120 with one pixel between; the lines between and
  // the empty fourth place in the first line's background, 4.
  Painting expected(321, 241, 4);
  expected.rectangle(0, 0, 160, 120, 4).pixel(159, 58, 1).pixel(159, 56, 1).pixel(159, 55, 1);
  expected.rectangle(161, 0, 160, 120, 6).pixel(161 + 119, 59, 1).pixel(161 + 138, 58, 1).pixel(161 + 119, 58, 1);
  // (582, 235) and (583, 234) share the block (145, 58); the higher row comes
  // first, so its colour 2 wins over the 1 to its left.
  expected.rectangle(0, 121, 160, 120, 9).pixel(119, 121 + 59, 1).pixel(145, 121 + 58, 2);
  const IndexedImage sheet = read_png(sheet_file);
  EXPECT_TRUE(same_grid(expected.grid, ColourGrid{sheet.width, sheet.height, sheet.indices}));
}

TEST(Sheet, EnlargedByTwoIsTheHandWorkedSheet) {
  ScratchDirectory directory;
  const std::string sheet_file = directory.file("sheet.png");
  const ToolRun run = run_render({"--passes", "3", "--sheet", "1", "--scale", "2", "-o", sheet_file},
                                 "1 n 2 2 1 2 4\n3 n 2 2 2 4 8 6\n");
  ASSERT_EQ(run.result.status, 0) << run.err;
  // One column of 1280 x 960, each pixel a square of two; the line between
  // stays one pixel high.
  Painting expected(1280, 1921, 4);
  expected.rectangle(1274, 466, 2, 2, 1).rectangle(1274, 454, 2, 2, 1).rectangle(1274, 442, 2, 2, 1);
  expected.rectangle(0, 961, 1280, 960, 6);
  expected.rectangle(954, 961 + 474, 2, 2, 1).rectangle(1110, 961 + 470, 2, 2, 1).rectangle(954, 961 + 470, 2, 2, 1);
  const IndexedImage sheet = read_png(sheet_file);
  EXPECT_TRUE(same_grid(expected.grid, ColourGrid{sheet.width, sheet.height, sheet.indices}));
}

TEST(Sheet, PutsEachLinesReducedPictureInAGridWithBackgroundLinesBetween) {
  ScratchDirectory directory;
  const std::string sheet_file = directory.file("sheet.png");
  const std::string three = "3 n 2 2 3 40 7 12 5\n1 n 3 3 1 2 4\n2 y 7 2 2 3 5 5 5 1\n";
  const ToolRun run = run_render({"--passes", "20000", "--sheet", "2", "--scale", "1/4", "-o", sheet_file}, three);
  ASSERT_EQ(run.result.status, 0) << run.err;
  EXPECT_EQ(directory.names(), std::vector<std::string>{"sheet.png"});
  const IndexedImage sheet = read_png(sheet_file);
  ASSERT_EQ(sheet.width, 2 * 160 + 1);
  ASSERT_EQ(sheet.height, 2 * 120 + 1);
  EXPECT_EQ(sheet.palette, std::vector<std::uint32_t>(standard_palette.begin(), standard_palette.end()));
  struct Place {
    const char* line;
    int background;
    int left;
    int top;
  };
  for (const Place& place : {Place{"3 n 2 2 3 40 7 12 5", 5, 0, 0}, Place{"1 n 3 3 1 2 4", 4, 161, 0},
                             Place{"2 y 7 2 2 3 5 5 5 1", 1, 0, 121}}) {
    EXPECT_TRUE(same_grid(expected_tile(place.line, 4, place.background, directory),
                          tile_of(sheet, place.left, place.top, 160, 120)))
        << place.line;
  }
  const ColourGrid column_between = tile_of(sheet, 160, 0, 1, sheet.height);
  const ColourGrid row_between = tile_of(sheet, 0, 120, sheet.width, 1);
  const ColourGrid empty_place = tile_of(sheet, 161, 121, 160, 120);
  for (const ColourGrid* background : {&column_between, &row_between, &empty_place}) {
    EXPECT_EQ(std::count(background->colours.begin(), background->colours.end(), 5), background->colours.size())
        << "the first line's background";
  }
}

TEST(Sheet, EnlargesEachPictureButNotTheLinesBetween) {
  ScratchDirectory directory;
  const std::string two = "3 n 2 2 3 40 7 12 5\n1 n 3 3 1 2 4\n";
  ASSERT_EQ(run_render({"--passes", "20000", "--sheet", "1", "--scale", "2", "-o", directory.file("tall.png")}, two)
                .result.status,
            0);
  const IndexedImage sheet = read_png(directory.file("tall.png"));
  ASSERT_EQ(sheet.width, 1280);
  ASSERT_EQ(sheet.height, 2 * 960 + 1);
  const ColourGrid second = expected_tile("1 n 3 3 1 2 4", 1, 4, directory);
  ColourGrid enlarged{1280, 960, {}};
  for (int y = 0; y < 960; ++y) {
    for (int x = 0; x < 1280; ++x) enlarged.colours.push_back(second.at(x / 2, y / 2));
  }
  EXPECT_TRUE(same_grid(enlarged, tile_of(sheet, 0, 961, 1280, 960)));
}

TEST(Sheet, IsTheSameDrawnOnOneCoreOrSeveral) {
  ScratchDirectory directory;
  std::string many;
  for (int k = 1; k <= 7; ++k)
    many += "2 n 2 2 2 " + std::to_string(10 + k) + " " + std::to_string(3 * k) + " " + std::to_string(k) + "\n";
  for (const char* jobs : {"1", "3"}) {
    const ToolRun run = run_render({"--passes", "30000", "-j", jobs, "--sheet", "3", "--scale", "1/2", "-o",
                                    directory.file(std::string{"sheet-"} + jobs + ".png")},
                                   many);
    ASSERT_EQ(run.result.status, 0) << run.err;
  }
  EXPECT_EQ(read_text(directory.file("sheet-1.png")), read_text(directory.file("sheet-3.png")));
  EXPECT_EQ(read_png(directory.file("sheet-1.png")).width, 3 * 320 + 2);
}

}  // namespace
}  // namespace gyro::replay::testing
