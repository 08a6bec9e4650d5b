// Lines drawn several at once: the same files, messages and status as one
// after another; and the contact sheet of all of them.
#include <gtest/gtest.h>

#include <filesystem>

#include "models/reduce.h"
#include "replay/sheet.h"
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

// The line's own PNG, reduced by lit wins, its background as the standard
// colour it shows.
ColourGrid expected_tile(const std::string& line, int reduction, int background, ScratchDirectory& directory) {
  const std::string png = directory.file("single.png");
  EXPECT_EQ(run_render({"--passes", "20000", "-o", png, line}).result.status, 0);
  const IndexedImage image = read_png(png);
  ColourGrid picture{image.width, image.height, image.indices};
  ColourGrid tile = reduce_lit_wins(picture, reduction, reduction);
  for (std::uint8_t& c : tile.colours) c = c == 0 ? static_cast<std::uint8_t>(background) : c;
  return tile;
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
