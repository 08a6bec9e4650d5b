#pragma once
// A contact sheet: the pictures of many lines in one grid, in input order,
// left to right and then down, with one background-coloured pixel row and
// column between them. Its colours are the sixteen standard ones in their
// order, each picture's background shown in that picture's own colour; the
// lines between pictures and any empty places in the last row take the
// first line's background.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "models/reduce.h"
#include "models/surface.h"

namespace gyro::replay {

inline constexpr int sheet_gap = 1;

// The surface as it goes on a sheet: reduced by "lit wins" to blocks of
// reduction x reduction pixels, its background as the standard colour it shows.
ColourGrid sheet_picture(const Surface& surface, int reduction);

// The sheet is one byte a pixel in memory while the lines' pictures are
// placed on it: a bound far above any sheet worth looking at, and below
// what would stall the machine.
inline constexpr std::uint64_t most_sheet_pixels = std::uint64_t{1} << 30;

// A sheet's size in pixels, worked in 64 bits: no count of lines or scale
// wraps it.
struct SheetSize {
  std::uint64_t width = 0;
  std::uint64_t height = 0;
};

SheetSize sheet_size(std::size_t count, int columns, int picture_width, int picture_height, int scale);

// Why a sheet of that size cannot be written (libpng's limit on a side, or
// the bound above), for the user; nothing when it can.
std::optional<std::string> sheet_size_problem(const SheetSize& size);

class ContactSheet {
 public:
  // Room for count pictures of picture_width x picture_height, each
  // enlarged scale times; only for a size without a problem.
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
