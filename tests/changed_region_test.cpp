// What a display copies again after a frame: every changed pixel inside a
// rectangle, rectangles no bigger than the tiles that changed, and nothing
// at all when the frame is the same.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "models/display/changed_region.h"

namespace gyro {
namespace {

// Not a whole number of tiles either way: the edge tiles are cut.
constexpr int width = 3 * change_tile + 5;
constexpr int height = 2 * change_tile + 3;
constexpr int tile = change_tile;

struct ChangeCase {
  const char* name;
  std::vector<std::pair<int, int>> changed;  // x, y
  std::vector<Region> expected;
};

class ChangedRegions : public testing::TestWithParam<ChangeCase> {};

TEST_P(ChangedRegions, HoldEveryChangeInTheTilesThatChanged) {
  const std::vector<std::uint8_t> before(width * height, 3);
  std::vector<std::uint8_t> after = before;
  for (const auto& [x, y] : GetParam().changed) after[static_cast<std::size_t>(y * width + x)] = 12;
  EXPECT_EQ(changed_regions(before, after, width), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, ChangedRegions,
    testing::Values(ChangeCase{"Nothing", {}, {}},
                    ChangeCase{"OnePixel", {{tile + 3, 2}}, {{tile, 0, tile, tile}}},
                    ChangeCase{"TheLastPixelInACutTile", {{width - 1, height - 1}}, {{3 * tile, 2 * tile, 5, 3}}},
                    // Neighbouring tiles in a band make one rectangle, tiles
                    // apart two; bands are apart.
                    ChangeCase{"NeighboursJoin", {{tile - 1, tile}, {tile, tile + 1}}, {{0, tile, 2 * tile, tile}}},
                    ChangeCase{"ApartStayApart",
                               {{2 * tile, 5}, {1, 7}, {3 * tile + 4, 2 * tile}},
                               {{0, 0, tile, tile}, {2 * tile, 0, tile, tile}, {3 * tile, 2 * tile, 5, 3}}}),
    [](const testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

TEST(ChangedRegions, PastTheLimitAreOneRectangleRoundThemAll) {
  // Every other tile of a picture wide enough to hold more than the limit.
  const int wide = static_cast<int>(most_changed_regions + 1) * 2 * tile;
  const std::vector<std::uint8_t> before(static_cast<std::size_t>(wide * tile), 0);
  std::vector<std::uint8_t> after = before;
  for (std::size_t n = 0; n <= most_changed_regions; ++n) after[n * 2 * tile + 1] = 1;
  EXPECT_EQ(changed_regions(before, after, wide), (std::vector<Region>{{0, 0, wide - tile, tile}}));
}

// Changes kept from frames not yet shown: later ones above earlier ones
// still end in one rectangle round them all.
TEST(ChangedRegions, AddedPastTheLimitAreOneRectangleRoundBothFramesChanges) {
  std::vector<Region> kept{{5 * tile, 9 * tile, tile, tile}};
  std::vector<Region> more(most_changed_regions, Region{tile, 2 * tile, tile, tile});
  add_changes(kept, more);
  EXPECT_EQ(kept, (std::vector<Region>{{tile, 2 * tile, 5 * tile, 8 * tile}}));
}

TEST(ChangedRegions, AddedWithinTheLimitAreKeptApart) {
  std::vector<Region> kept{{0, 0, tile, tile}};
  add_changes(kept, std::vector<Region>{{2 * tile, 0, tile, tile}});
  EXPECT_EQ(kept, (std::vector<Region>{{0, 0, tile, tile}, {2 * tile, 0, tile, tile}}));
}

}  // namespace
}  // namespace gyro
