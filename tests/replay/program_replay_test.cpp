// The program's picture after N passes and the replay tool's PNG of that
// run's summary line after --passes N are the same, pixel for pixel.
#include <gtest/gtest.h>

#include "harness.h"
#include "picture_diff.h"
#include "replay_support.h"

namespace gyro::replay::testing {
namespace {

struct ProgramRun {
  const char* name;
  // Detail, mode [, offset], origin divisors, arm range, radius range, background.
  const char* answers;
  unsigned passes;
};

// One and forty arms in plain and offset mode. An offset of -530 puts the
// end of one arm's visit cycle beyond the counter's bound; more than 65000
// passes let it be set back.
const ProgramRun runs[] = {
    {"PlainOneArm", "3\nn\n2\n2\n1\n1\n3\n2\n5\n", 150000},
    {"PlainFortyArms", "2\nn\n3\n2\n40\n40\n40\n2\n0\n", 200000},
    {"OffsetOneArm", "3\ny\n-530\n2\n2\n1\n1\n3\n2\n9\n", 150000},
    {"OffsetFortyArms", "2\ny\n7\n2\n3\n40\n40\n40\n2\n15\n", 200000},
};

void PrintTo(const ProgramRun& run, std::ostream* os) { *os << run.name; }

class ProgramAndReplay : public ::testing::TestWithParam<ProgramRun> {};

TEST_P(ProgramAndReplay, DrawTheSamePicture) {
  const ProgramRun& run = GetParam();
  const gyro::testing::Outcome program =
      gyro::testing::run(gyro::testing::Script::piped(run.answers).escape_after(run.passes));
  ASSERT_EQ(program.result.status, 1) << program.err;
  const Surface& surface = program.surface;
  ASSERT_GT(gyro::testing::lit_pixels(surface.pixels()), 100u) << "the run drew next to nothing";

  ScratchDirectory directory;
  const std::string png = directory.file("picture.png");
  const ToolRun replay = run_render({"--passes", std::to_string(run.passes), "-o", png, program.out});
  ASSERT_EQ(replay.result.status, 0) << replay.err;

  const IndexedImage image = read_png(png);
  ASSERT_EQ(image.width, Surface::width);
  ASSERT_EQ(image.height, Surface::height);
  ASSERT_EQ(image.indices.size(), surface.pixels().size());
  const gyro::testing::Picture replayed{image.indices.data(), surface.pixels().size()};
  EXPECT_TRUE(gyro::testing::same_picture(surface.pixels(), replayed)) << "summary line " << program.out;
  ASSERT_EQ(image.palette.size(), 16u);
  EXPECT_EQ(image.palette[0], surface.rgb(0)) << "entry 0 shows the background colour";
}

INSTANTIATE_TEST_SUITE_P(Runs, ProgramAndReplay, ::testing::ValuesIn(runs),
                         [](const auto& info) { return std::string{info.param.name}; });

}  // namespace
}  // namespace gyro::replay::testing
