/*
 * Lays many pictures out in one grid held in memory. The size is worked out first by sheet_size
 * and must pass sheet_size_problem before a ContactSheet is built, because the constructor narrows
 * it to int and allocates every pixel. sheet_picture makes a surface ready for the sheet, and
 * place copies such a picture, enlarged, into the cell its index names.
 */
#include "replay/images/sheet.h"

#include "replay/images/image_files.h"

namespace gyro::replay {

ColourGrid sheet_picture(const Surface& surface, int reduction) {
  ColourGrid picture = reduce_lit_wins(surface, reduction, reduction);
  const auto background = static_cast<std::uint8_t>(surface.background());
  for (std::uint8_t& colour : picture.colours) {
    // Pixels of colour 0 show the surface's background, which can differ from picture to picture,
    // so each gets that colour's own number before the pictures share one grid.
    if (colour == 0) colour = background;
  }
  return picture;
}

SheetSize sheet_size(std::size_t count, int columns, int picture_width, int picture_height, int scale) {
  const std::uint64_t pictures = count;
  const auto across = static_cast<std::uint64_t>(columns);
  // Three pictures in five columns make a sheet only three wide.
  const std::uint64_t used_columns = pictures < across ? pictures : across;
  // Rounds up: 7 pictures in 3 columns need (7 + 2) / 3 = 3 rows.
  const std::uint64_t rows = (pictures + across - 1) / across;
  const auto cell_width = static_cast<std::uint64_t>(picture_width) * static_cast<std::uint64_t>(scale);
  const auto cell_height = static_cast<std::uint64_t>(picture_height) * static_cast<std::uint64_t>(scale);
  // Every cell brings a gap and the last one is taken off: three cells of 100 give 3 * 101 - 1 =
  // 302. Both count and columns must be at least 1; with no pictures the subtraction would wrap.
  return {used_columns * (cell_width + sheet_gap) - sheet_gap, rows * (cell_height + sheet_gap) - sheet_gap};
}

std::optional<std::string> sheet_size_problem(const SheetSize& size) {
  const std::string named = "the sheet would be " + std::to_string(size.width) + " x " + std::to_string(size.height) +
                            " pixels; ";
  // The sides first: within them, their product cannot wrap.
  if (size.width > largest_png_side || size.height > largest_png_side) {
    return named + "a PNG may be at most " + std::to_string(largest_png_side) + " pixels wide and high";
  }
  if (size.width * size.height > most_sheet_pixels) {
    return named + "a sheet may have at most " + std::to_string(most_sheet_pixels) + " pixels";
  }
  return std::nullopt;
}

ContactSheet::ContactSheet(std::size_t count, int columns, int picture_width, int picture_height, int scale,
                           std::uint8_t background)
    : columns_(columns), cell_width_(picture_width * scale), cell_height_(picture_height * scale), scale_(scale) {
  const SheetSize size = sheet_size(count, columns, picture_width, picture_height, scale);
  grid_.width = static_cast<int>(size.width);
  grid_.height = static_cast<int>(size.height);
  grid_.colours.assign(static_cast<std::size_t>(size.width * size.height), background);
}

void ContactSheet::place(std::size_t index, const ColourGrid& picture) {
  // With 3 columns, index 4 goes to column 4 % 3 = 1 and row 4 / 3 = 1, both counted from 0.
  const int left = static_cast<int>(index % static_cast<std::size_t>(columns_)) * (cell_width_ + sheet_gap);
  const int top = static_cast<int>(index / static_cast<std::size_t>(columns_)) * (cell_height_ + sheet_gap);
  // A larger picture is cut at its cell's edge, and a smaller one leaves the background showing.
  for (int y = 0; y < cell_height_ && y < picture.height * scale_; ++y) {
    std::uint8_t* row =
        grid_.colours.data() + static_cast<std::size_t>(top + y) * static_cast<std::size_t>(grid_.width);
    for (int x = 0; x < cell_width_ && x < picture.width * scale_; ++x) {
      // The division repeats pixels: at scale 2, x = 0 and x = 1 both read column 0.
      row[left + x] = picture.at(x / scale_, y / scale_);
    }
  }
}

}  // namespace gyro::replay
