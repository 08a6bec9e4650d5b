// The "lit wins" reduction: a block is lit when any of its pixels is, in the
// colour of its first lit pixel in row order.
#include "models/reduce.h"

#include <gtest/gtest.h>

#include <string>

namespace gyro {
namespace {

// Rows of digits, one colour number per character ('.' is the background).
ColourGrid grid(const std::vector<std::string>& rows) {
  // The width comes from the first row, so there must be at least one row and the others must be
  // as long as it; otherwise the flat list of colours no longer agrees with width times height.
  ColourGrid picture;
  picture.height = static_cast<int>(rows.size());
  picture.width = static_cast<int>(rows.front().size());
  for (const std::string& row : rows) {
    for (const char c : row) picture.colours.push_back(c == '.' ? 0 : static_cast<std::uint8_t>(c - '0'));
  }
  return picture;
}

// The reverse of grid(), so that a failed comparison prints the two pictures as readable rows. It
// suits colours 0 to 9, one character each.
std::vector<std::string> rows_of(const ColourGrid& picture) {
  std::vector<std::string> rows;
  for (int y = 0; y < picture.height; ++y) {
    std::string row;
    for (int x = 0; x < picture.width; ++x)
      row += picture.at(x, y) == 0 ? '.' : static_cast<char>('0' + picture.at(x, y));
    rows.push_back(row);
  }
  return rows;
}

struct Reduction {
  const char* what;
  std::vector<std::string> picture;
  int block_width;
  int block_height;
  std::vector<std::string> reduced;
};

// Where the size is no multiple of the block, the last blocks hold fewer pixels. In the case with
// cut edges, 3 x 3 pixels in 2 x 2 blocks give 2 x 2 blocks: the 5 at (2, 1) falls in block (1,
// 0), the 6 at (0, 2) in block (0, 1), and the corner block is the single dark pixel (2, 2).
const Reduction reductions[] = {
    {"one lit pixel lights its block", {"....", "...3", "....", "...."}, 2, 2, {".3", ".."}},
    {"the first lit pixel in row order gives the colour", {"..", "45", "..", ".."}, 2, 2, {"4", "."}},
    {"a higher row comes first, even to its right", {".7", "2."}, 2, 2, {"7"}},
    {"a dark block stays dark", {"1...", "...."}, 2, 2, {"1."}},
    {"a one-pixel line survives a reduction by four", {"........", "........", "99999999", "........"}, 4, 4, {"99"}},
    {"blocks cut short at the right and bottom edges", {"...", "..5", "6.."}, 2, 2, {".5", "6."}},
    {"blocks of 1 x 1 change nothing", {"12", ".3"}, 1, 1, {"12", ".3"}},
    {"blocks need not be square", {"1.", ".2", "..", "3."}, 1, 2, {"12", "3."}},
};

TEST(LitWins, ReducesEachBlockToItsFirstLitPixel) {
  for (const Reduction& r : reductions) {
    EXPECT_EQ(rows_of(reduce_lit_wins(grid(r.picture), r.block_width, r.block_height)), r.reduced) << r.what;
  }
}

TEST(LitWins, ReducesTheSurfaceByBlocksOfItsOwnSize) {
  Surface surface;
  // The last pixel of the surface: 639 / 3 = 213 and 479 / 3 = 159. Its block is one pixel wide,
  // since 213 whole blocks cover 639 columns, so dropping the cut block would lose it.
  surface.put(639, 479, 12);
  const ColourGrid reduced = reduce_lit_wins(surface, 3, 3);
  EXPECT_EQ(reduced.width, 214) << "640 / 3, the last block cut short";
  EXPECT_EQ(reduced.height, 160);
  EXPECT_EQ(reduced.at(213, 159), 12);
  EXPECT_EQ(reduced.at(0, 0), 0);
}

}  // namespace
}  // namespace gyro
