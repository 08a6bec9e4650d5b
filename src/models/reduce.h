#pragma once
// A picture made smaller block by block so that no lit pixel is lost: thin
// lines of one pixel stay visible at any size. For the replay tool's contact
// sheet and for displays with fewer dots than the surface (terminal cells,
// sixel, kitty images).
#include <cstdint>
#include <vector>

#include "models/surface.h"

namespace gyro {

// Colour numbers row by row; 0 is the background, any other number is lit.
struct ColourGrid {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> colours;

  std::uint8_t at(int x, int y) const {
    return colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  }
};

// The rule "lit wins": each block of block_width x block_height pixels
// becomes one pixel, lit when any pixel of the block is lit, in the colour
// of the block's first lit pixel in row order (top row first, left to right);
// the background when none is. Blocks at the right and bottom edges may be
// cut short by the picture's end. Blocks of 1 x 1 leave the picture as it is.
ColourGrid reduce_lit_wins(const ColourGrid& picture, int block_width, int block_height);
ColourGrid reduce_lit_wins(const Surface& surface, int block_width, int block_height);

}  // namespace gyro
