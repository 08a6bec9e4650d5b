#pragma once
// The picture as the user's terminal shows it: its size in the terminal's
// pixels or cells, the frame in colour numbers, and the cells that changed
// as the bytes that draw them. Pure; the terminal's picture display
// (backends/terminal/terminal_picture_display.cpp) writes what these give.
#include <cstdint>
#include <string>

#include "models/reduce.h"
#include "models/surface.h"

namespace gyro {

// The surface at a whole-number scale: magnified by `magnify` (kitty and
// sixel on a large text area) or reduced by `reduce` with "lit wins".
struct PictureFit {
  int magnify = 1;
  int reduce = 1;
};

// No terminal shows a picture wider or taller than this many pixels: a text
// area said to be larger is a mistake or a lie, and taken as of unknown size.
inline constexpr int largest_text_area = 16384;
// So that no frame is larger: 25, a picture of 16000 x 12000.
inline constexpr int largest_magnify = largest_text_area / Surface::width;

// The largest whole-number scale at which the surface fits a text area of
// width x height pixels, at least 1; reduced by the smallest whole number
// that fits where the area is smaller. An unknown (0) or unbelievable size:
// as it is.
PictureFit fit_pixels(std::int64_t width, std::int64_t height);

// What the terminal display knows of the text area: its cells, and its
// pixels as the kernel or the terminal said them (0: not said). Wide, so
// that nothing a terminal says can overflow the arithmetic.
struct TextArea {
  std::int64_t columns = 0;
  std::int64_t rows = 0;
  std::int64_t x_pixels = 0;
  std::int64_t y_pixels = 0;
};

// The picture as an image (kitty, sixel): fitted to the text area's pixels
// when they are known and believable, else to its cells, taken as 8 x 16
// pixels each (the old text mode's cell: 80 x 30 of them hold the surface
// exactly). keep_last_row: the picture one row short of the screen, so
// that the cursor below it never scrolls it (sixel).
PictureFit fit_image(const TextArea& area, bool keep_last_row);

// The picture in cells: two pixels to a cell, one above the other, so that
// each is about square, keeping the surface's 4:3 shape.
PictureFit fit_cells(int columns, int rows);

// The frame's colour numbers at that fit, colour 0 already the background's
// colour number, so that each number is what the pixel looks like. Never
// magnified beyond largest_magnify, whatever the fit says.
ColourGrid frame_colours(const Surface& surface, const PictureFit& fit);

// The bytes that draw the cells of `now` from row 1, column 1, each cell
// "▀" with the upper pixel as foreground and the lower as background; only
// those that differ from `before` (all of them when before is empty or of
// another size). A lower pixel past the picture's end is black.
std::string cell_updates(const ColourGrid& now, const ColourGrid& before);

}  // namespace gyro
