// The written files: the PNG's palette, size and enlargement, the GIF's
// frames, and the rule that an existing file is only ever replaced whole.
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

#include "backends/memory/test_doubles.h"
#include "models/surface.h"
#include "replay/images/image_files.h"
#include "replay/images/output_file.h"
#include "replay/tool.h"
#include "picture_diff.h"
#include "replay_support.h"

namespace gyro::replay::testing {
namespace {

// The last number is the background colour, 5 here, which the palette tests below look for in
// entry 0.
const char* const three_arms_on_magenta = "3 n 2 2 3 40 7 12 5\n";

// Draws one line and reads the picture back. The file is named after the pass count, so a second
// call with the same count replaces the first file; the image returned is already in memory and is
// not affected. The options in `more` come after the line, so the tool must accept them there. A
// failed run is reported but does not end the calling test.
IndexedImage render_png(const std::string& line, unsigned passes, ScratchDirectory& directory,
                        const std::vector<std::string>& more = {}) {
  const std::string png = directory.file("picture-" + std::to_string(passes) + ".png");
  std::vector<std::string> arguments{"--passes", std::to_string(passes), "-o", png, line};
  arguments.insert(arguments.end(), more.begin(), more.end());
  const ToolRun run = run_render(arguments);
  EXPECT_EQ(run.result.status, 0) << run.err;
  return read_png(png);
}

TEST(Png, HasTheSixteenColoursWithTheBackgroundInEntryZero) {
  ScratchDirectory directory;
  const IndexedImage image = render_png(three_arms_on_magenta, 20000, directory);
  EXPECT_TRUE(image.is_palette);
  // Four bits for each pixel are just enough for sixteen palette entries.
  EXPECT_EQ(image.bit_depth, 4);
  EXPECT_EQ(image.width, 640);
  EXPECT_EQ(image.height, 480);
  // Only entry 0 changes. The background's colour then stands in the palette twice, in entry 0 and
  // in its own entry 5.
  std::vector<std::uint32_t> expected(standard_palette.begin(), standard_palette.end());
  expected[0] = standard_palette[5];
  EXPECT_EQ(image.palette, expected);
}

TEST(Png, ScaleMakesEachPixelASquareOfItsColour) {
  ScratchDirectory directory;
  const IndexedImage plain = render_png(three_arms_on_magenta, 20000, directory);
  const IndexedImage scaled = render_png(three_arms_on_magenta, 20000, directory, {"--scale", "3"});
  ASSERT_EQ(scaled.width, 3 * 640);
  ASSERT_EQ(scaled.height, 3 * 480);
  // Counted instead of checked one by one: the enlarged picture has 1920 x 1440 pixels, and a
  // wrong scale would otherwise print millions of failures.
  int mismatches = 0;
  for (int y = 0; y < scaled.height; ++y) {
    for (int x = 0; x < scaled.width; ++x) {
      // Whole-number division leads each pixel back to its source: (4, 7) in the enlarged picture
      // comes from (1, 2) in the plain one, which is index 2 * 640 + 1 = 1281.
      mismatches += scaled.indices[static_cast<std::size_t>(y * scaled.width + x)] !=
                    plain.indices[static_cast<std::size_t>(y / 3 * 640 + x / 3)];
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Gif, HasTheFramesAskedForEachThePictureAtItsPass) {
  ScratchDirectory directory;
  const std::string gif = directory.file("growing.gif");
  const ToolRun run =
      run_render({"--passes", "30000", "--frames", "4", "--spacing", "linear", "-o", gif, three_arms_on_magenta});
  ASSERT_EQ(run.result.status, 0) << run.err;
  const Animation animation = read_gif(gif);
  ASSERT_EQ(animation.frames.size(), 4u);
  EXPECT_FALSE(animation.loops) << "the last frame holds";
  ASSERT_EQ(animation.palette.size(), 16u);
  EXPECT_EQ(animation.palette[0], standard_palette[5]);
  // With linear spacing the frames stand at 7500, 15000, 22500 and 30000 passes. Each is compared
  // with a PNG drawn separately for that many passes, so nothing carried from frame to frame can
  // go unnoticed.
  for (unsigned j = 1; j <= 4; ++j) {
    EXPECT_TRUE(
        gyro::testing::same_picture(render_png(three_arms_on_magenta, 30000 * j / 4, directory).indices,
                                    animation.frames[j - 1].indices))
        << "frame " << j;
  }
}

// By default frame k of K is at pass round(N^(k/K)): 30000 passes in four
// frames at 13, 173, 2280 and 30000.
TEST(Gif, SpacesItsFramesGeometricallyByDefault) {
  ScratchDirectory directory;
  const std::string gif = directory.file("growing.gif");
  const ToolRun run = run_render({"--passes", "30000", "--frames", "4", "-o", gif, three_arms_on_magenta});
  ASSERT_EQ(run.result.status, 0) << run.err;
  const Animation animation = read_gif(gif);
  ASSERT_EQ(animation.frames.size(), 4u);
  // The fourth root of 30000 is about 13.16, its square 173.2 and its cube 2279.5, just above the
  // half and so rounded up to 2280. Cutting off the fraction would give 2279.
  const std::uint64_t passes[] = {13, 173, 2280, 30000};
  for (unsigned j = 0; j < 4; ++j) {
    EXPECT_TRUE(gyro::testing::same_picture(render_png(three_arms_on_magenta, passes[j], directory).indices,
                                            animation.frames[j].indices))
        << "frame " << j + 1 << " at " << passes[j] << " passes";
  }
}

// Six frames over a million passes fall on the powers of ten. With more frames than passes the
// numbers repeat, as 3^(1/1000) rounds to 1, and zero passes give 0 for each frame. The last frame
// must be exactly the last pass even for most_passes, where the rounding error of a floating-point
// power would show.
TEST(Gif, GeometricFramesRunFromOnePassToTheLast) {
  const std::uint64_t expected[] = {10, 100, 1'000, 10'000, 100'000, 1'000'000};
  for (std::uint64_t j = 1; j <= 6; ++j) EXPECT_EQ(geometric_frame_pass(j, 6, 1'000'000), expected[j - 1]) << j;
  EXPECT_EQ(geometric_frame_pass(1, 1000, 3), 1u);
  EXPECT_EQ(geometric_frame_pass(1000, 1000, 3), 3u);
  EXPECT_EQ(geometric_frame_pass(1, 2, 0), 0u);
  EXPECT_EQ(geometric_frame_pass(2, 2, 0), 0u);
  EXPECT_EQ(geometric_frame_pass(7, 7, most_passes), most_passes);
}

// The frames can be placed only once the total is known: 65540 passes for this line, so two linear
// frames stand at 32770 and 65540. The total is also told in the message.
TEST(Gif, WithoutPassesSpacesItsFramesOverThePassesUntilThePictureStopsChanging) {
  ScratchDirectory directory;
  const std::string gif = directory.file("one-arm.gif");
  const ToolRun run = run_render({"--frames", "2", "--spacing", "linear", "-o", gif, "1 n 2 2 1 2 0"});
  ASSERT_EQ(run.result.status, 0) << run.err;
  EXPECT_EQ(run.err, "gyroglyphicon-render: line 1: the picture stopped changing after 65540 passes\n");
  const Animation animation = read_gif(gif);
  ASSERT_EQ(animation.frames.size(), 2u);
  EXPECT_TRUE(gyro::testing::same_picture(render_png("1 n 2 2 1 2 0", 32770, directory).indices,
                                          animation.frames[0].indices));
  EXPECT_TRUE(gyro::testing::same_picture(render_png("1 n 2 2 1 2 0", 65540, directory).indices,
                                          animation.frames[1].indices));
}

// The line is refused with status 2. The list of names shows that no unfinished file is left
// beside the old one either.
TEST(OutputFile, ABadLineLeavesAnExistingFileUntouched) {
  ScratchDirectory directory;
  write_text(directory.file("picture.png"), "the old picture");
  const ToolRun run = run_render({"-o", directory.file("picture.png"), "3 n 2 2 1 0 0"});
  EXPECT_EQ(run.result.status, 2);
  EXPECT_EQ(read_text(directory.file("picture.png")), "the old picture");
  EXPECT_EQ(directory.names(), std::vector<std::string>{"picture.png"});
}

// The tool owns and destroys the display it is given, so it gets a BorrowedDisplay around
// `window`, which lives on in the test and can be asked afterwards how often it was opened and
// closed. Closing the window gives up the drawing, where Esc would have kept it.
TEST(OutputFile, ADrawingEndedInTheWindowLeavesAnExistingFileUntouched) {
  ScratchDirectory directory;
  write_text(directory.file("growing.gif"), "the old animation");
  MemoryDisplay window;
  window.close_at_pump = 3;  // long before ten million passes
  const ToolRun run = run_render(
      {"--window", "--passes", "10000000", "--frames", "5", "-o", directory.file("growing.gif"), three_arms_on_magenta},
      "", [&] { return std::make_unique<BorrowedDisplay>(window); });
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.err,
            "gyroglyphicon-render: line 1: the drawing was ended before it was complete; no file was written\n");
  EXPECT_EQ(read_text(directory.file("growing.gif")), "the old animation");
  EXPECT_EQ(directory.names(), std::vector<std::string>{"growing.gif"}) << "the unfinished file is removed";
  EXPECT_EQ(window.opens, 1u);
  EXPECT_EQ(window.closes, 1u);
}

TEST(OutputFile, AFailedWriteLeavesTheOldFileAndNoOther) {
  ScratchDirectory directory;
  const std::string target = directory.file("picture.png");
  write_text(target, "the old picture");
  {
    // The inner scope matters: the replacement is given up when it is destroyed without a commit,
    // so the checks have to come after the closing brace.
    Expected<FileReplacement> replacement = FileReplacement::begin(target);
    ASSERT_TRUE(replacement) << replacement.error().reason;
    // The descriptor now belongs to the test, which must close it, as a writer would.
    const int descriptor = replacement->take_descriptor();
    ASSERT_EQ(write(descriptor, "half a pic", 10), 10);
    close(descriptor);
    // The writer gave up: no commit.
  }
  EXPECT_EQ(read_text(target), "the old picture");
  EXPECT_EQ(directory.names(), std::vector<std::string>{"picture.png"});
}

// The counterpart of the failed write: the new picture is under the old name, and no temporary
// file remains beside it.
TEST(OutputFile, IsReplacedWhenTheNewOneIsComplete) {
  ScratchDirectory directory;
  const std::string target = directory.file("picture.png");
  write_text(target, "the old picture");
  ASSERT_EQ(run_render({"--passes", "1000", "-o", target, three_arms_on_magenta}).result.status, 0);
  EXPECT_EQ(read_png(target).width, 640);
  EXPECT_EQ(directory.names(), std::vector<std::string>{"picture.png"});
}

TEST(OutputFile, OfSeveralLinesIsNumberedByLine) {
  ScratchDirectory directory;
  const ToolRun run =
      run_render({"--passes", "1000", "-o", directory.file("p.png")}, "1 n 2 2 1 2 0\n\n1 n 3 3 1 2 4\n");
  ASSERT_EQ(run.result.status, 0) << run.err;
  EXPECT_EQ(directory.names(), (std::vector<std::string>{"p-1.png", "p-3.png"}));
  EXPECT_EQ(read_png(directory.file("p-3.png")).palette[0], standard_palette[4]);
}

}  // namespace
}  // namespace gyro::replay::testing
