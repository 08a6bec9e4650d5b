#pragma once
// A contact sheet: the pictures of many lines in one grid, in input order,
// left to right and then down, with one background-coloured pixel row and
// column between them. Its colours are the sixteen standard ones in their
// order, each picture's background shown in that picture's own colour; the
// lines between pictures and any empty places in the last row take the
// first line's background.
#include <cstddef>
#include <cstdint>

#include "models/reduce.h"
#include "models/surface.h"

namespace gyro::replay {

inline constexpr int sheet_gap = 1;

// The surface as it goes on a sheet: reduced by "lit wins" to blocks of
// reduction x reduction pixels, its background as the standard colour it shows.
ColourGrid sheet_picture(const Surface& surface, int reduction);

class ContactSheet {
 public:
  // Room for count pictures of picture_width x picture_height, each
  // enlarged scale times.
  ContactSheet(std::size_t count, int columns, int picture_width, int picture_height, int scale,
               std::uint8_t background);
  void place(std::size_t index, const ColourGrid& picture);
  const ColourGrid& grid() const { return grid_; }

 private:
  int columns_;
  int cell_width_;
  int cell_height_;
  int scale_;
  ColourGrid grid_;
};

}  // namespace gyro::replay
