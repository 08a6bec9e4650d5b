#pragma once
// The picture as the user's terminal shows it: its size in the terminal's
// pixels or cells, the frame in colour numbers, the cells that changed as
// the bytes that draw them, and the title while it is up. Pure; the
// terminal display (terminal_display.cpp) writes what these give.
#include <cstdint>
#include <string>
#include <string_view>

#include "models/reduce.h"
#include "models/surface.h"
#include "models/tempo.h"

namespace gyro {

// The surface at a whole-number scale: magnified by `magnify` (kitty and
// sixel on a large text area) or reduced by `reduce` with "lit wins".
struct PictureFit {
  int magnify = 1;
  int reduce = 1;
};

// The largest whole-number scale at which the surface fits a text area of
// width x height pixels, at least 1; reduced by the smallest whole number
// that fits where the area is smaller. An unknown (0) size: as it is.
PictureFit fit_pixels(int width, int height);

// The picture in cells: two pixels to a cell, one above the other, so that
// each is about square, keeping the surface's 4:3 shape.
PictureFit fit_cells(int columns, int rows);

// The frame's colour numbers at that fit, colour 0 already the background's
// colour number, so that each number is what the pixel looks like.
ColourGrid frame_colours(const Surface& surface, const PictureFit& fit);

// The bytes that draw the cells of `now` from row 1, column 1, each cell
// "▀" with the upper pixel as foreground and the lower as background; only
// those that differ from `before` (all of them when before is empty or of
// another size). A lower pixel past the picture's end is black.
std::string cell_updates(const ColourGrid& now, const ColourGrid& before);

// The title of the window and of the terminal while the picture is up:
// the count, and while drawing the tempo and its keys; once stopped, what s
// did (note, "saved NAME") or that it saves.
std::string picture_title(std::uint64_t passes, bool stopped, Tempo tempo = {}, std::string_view note = {});
// The same without the program's name, for the terminal's bottom row.
std::string picture_status(std::uint64_t passes, bool stopped, Tempo tempo = {}, std::string_view note = {});

}  // namespace gyro
