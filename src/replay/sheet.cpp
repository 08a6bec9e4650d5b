/*
 * Turns drawn surfaces into small pictures and lays those out in one grid of colours. The
 * constructor fixes the cell size and fills the whole grid with the background; place then only
 * overwrites a picture's own pixels, so pictures may come in any order and the gaps need no
 * drawing.
 */
#include "replay/sheet.h"

namespace gyro::replay {

ColourGrid sheet_picture(const Surface& surface, int reduction) {
  ColourGrid picture = reduce_lit_wins(surface, reduction, reduction);
  const auto background = static_cast<std::uint8_t>(surface.background());
  for (std::uint8_t& colour : picture.colours) {
    // Pixels of 0 stand for the background, which may differ from picture to picture on one sheet.
    if (colour == 0) colour = background;
  }
  return picture;
}

ContactSheet::ContactSheet(std::size_t count, int columns, int picture_width, int picture_height, int scale,
                           std::uint8_t background)
    : columns_(columns), cell_width_(picture_width * scale), cell_height_(picture_height * scale), scale_(scale) {
  // Fewer pictures than columns narrow the sheet. count and columns must both be at least 1.
  const int used_columns = count < static_cast<std::size_t>(columns) ? static_cast<int>(count) : columns;
  // Rounded up: 7 pictures in 3 columns need 3 rows.
  const int rows =
      static_cast<int>((count + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns));
  grid_.width = used_columns * (cell_width_ + sheet_gap) - sheet_gap;
  grid_.height = rows * (cell_height_ + sheet_gap) - sheet_gap;
  grid_.colours.assign(static_cast<std::size_t>(grid_.width) * static_cast<std::size_t>(grid_.height), background);
}

// index must be below the constructor's count, as nothing here checks it. With 3 columns and cells
// 10 pixels wide and high, index 4 lands at left 11, top 11.
void ContactSheet::place(std::size_t index, const ColourGrid& picture) {
  const int left = static_cast<int>(index % static_cast<std::size_t>(columns_)) * (cell_width_ + sheet_gap);
  const int top = static_cast<int>(index / static_cast<std::size_t>(columns_)) * (cell_height_ + sheet_gap);
  for (int y = 0; y < cell_height_ && y < picture.height * scale_; ++y) {
    std::uint8_t* row =
        grid_.colours.data() + static_cast<std::size_t>(top + y) * static_cast<std::size_t>(grid_.width);
    for (int x = 0; x < cell_width_ && x < picture.width * scale_; ++x) {
      row[left + x] = picture.at(x / scale_, y / scale_);
    }
  }
}

}  // namespace gyro::replay
