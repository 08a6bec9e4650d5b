/*
 * Shrinks a picture by scanning it block by block. Both public overloads hand raw pixels and their
 * dimensions to one shared loop. It appends one colour per block in row order, the order in which
 * ColourGrid::at looks them up.
 */
#include "models/reduce.h"

namespace gyro {
namespace {

// Rounded up, so that a cut-short edge block still gets its pixel: 640 in blocks of 7 gives 646 /
// 7 = 92, the last one 3 wide. The block must be at least 1.
int blocks(int length, int block) { return (length + block - 1) / block; }

std::uint8_t first_lit(const std::uint8_t* colours, int width, int height, int left, int top, int block_width,
                       int block_height) {
  // Held to the picture's edge: without this, an edge block would read on into the next row or
  // past the last pixel.
  const int bottom = top + block_height < height ? top + block_height : height;
  const int right = left + block_width < width ? left + block_width : width;
  for (int y = top; y < bottom; ++y) {
    const std::uint8_t* row = colours + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = left; x < right; ++x) {
      if (row[x] != 0) return row[x];
    }
  }
  return 0;
}

ColourGrid reduce(const std::uint8_t* colours, int width, int height, int block_width, int block_height) {
  ColourGrid reduced;
  reduced.width = blocks(width, block_width);
  reduced.height = blocks(height, block_height);
  reduced.colours.reserve(static_cast<std::size_t>(reduced.width) * static_cast<std::size_t>(reduced.height));
  for (int by = 0; by < reduced.height; ++by) {
    for (int bx = 0; bx < reduced.width; ++bx) {
      reduced.colours.push_back(
          first_lit(colours, width, height, bx * block_width, by * block_height, block_width, block_height));
    }
  }
  return reduced;
}

}  // namespace

ColourGrid reduce_lit_wins(const ColourGrid& picture, int block_width, int block_height) {
  return reduce(picture.colours.data(), picture.width, picture.height, block_width, block_height);
}

ColourGrid reduce_lit_wins(const Surface& surface, int block_width, int block_height) {
  return reduce(surface.pixels().data(), Surface::width, Surface::height, block_width, block_height);
}

}  // namespace gyro
