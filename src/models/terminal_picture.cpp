/*
 * Fits the surface into a terminal's pixels or cells and makes colour grids, escape sequences and
 * status text from it. The PictureFit from fit_pixels or fit_cells tells frame_colours how far to
 * shrink or enlarge. cell_updates then compares two such grids and writes the cells that differ.
 * Nothing is remembered here between calls, so the caller keeps the grid last shown.
 */
#include "models/terminal_picture.h"

#include <algorithm>
#include <cstdio>

#include "models/ansi_colours.h"

namespace gyro {
namespace {

int ceil_div(int a, int b) { return (a + b - 1) / b; }

// The smallest whole number by which width x height fits into the area.
int reduction_into(int area_width, int area_height, int width, int height) {
  // The tighter side decides, and both ratios round up so that the result never exceeds the area.
  // An area side below 1 counts as 1, which avoids dividing by zero.
  return std::max({1, ceil_div(width, std::max(area_width, 1)), ceil_div(height, std::max(area_height, 1))});
}

// Colour numbers 0 to 15 as SGR parameters: 30-37 and 90-97 for the
// foreground, 10 more for the background.
int sgr_colour(std::uint8_t colour, bool background) {
  const Shade& shade = terminal_shades[colour & 0x0F];
  return shade.base + (shade.bright ? 90 : 30) + (background ? 10 : 0);
}

}  // namespace

PictureFit fit_pixels(int width, int height) {
  if (width <= 0 || height <= 0) return {};
  if (width < Surface::width || height < Surface::height) {
    return {1, reduction_into(width, height, Surface::width, Surface::height)};
  }
  return {std::min(width / Surface::width, height / Surface::height), 1};
}

PictureFit fit_cells(int columns, int rows) {
  if (columns <= 0 || rows <= 0) return {};
  // Each cell shows two pixels, one above the other: 80 x 24 cells count as 80 x 48 pixels, so the
  // reduction is max(8, 10) = 10.
  return {1, reduction_into(columns, 2 * rows, Surface::width, Surface::height)};
}

ColourGrid frame_colours(const Surface& surface, const PictureFit& fit) {
  ColourGrid grid = reduce_lit_wins(surface, fit.reduce, fit.reduce);
  const auto background = static_cast<std::uint8_t>(surface.background());
  // Done only after the reduction, which takes 0 as unlit: filled in earlier, a background other
  // than 0 would win blocks over the lines.
  for (std::uint8_t& c : grid.colours) c = c == 0 ? background : c;
  if (fit.magnify <= 1) return grid;
  const int k = fit.magnify;
  ColourGrid big{grid.width * k, grid.height * k, {}};
  big.colours.resize(static_cast<std::size_t>(big.width) * static_cast<std::size_t>(big.height));
  auto out = big.colours.begin();
  for (int y = 0; y < big.height; ++y) {
    for (int x = 0; x < grid.width; ++x) out = std::fill_n(out, k, grid.at(x, y / k));
  }
  return big;
}

std::string cell_updates(const ColourGrid& now, const ColourGrid& before) {
  // Grids of different sizes cannot be compared cell by cell, so every cell is written; an empty
  // grid as before thus forces a full redraw.
  const bool all = before.width != now.width || before.height != now.height;
  const auto lower = [](const ColourGrid& g, int x, int y) -> std::uint8_t {
    // With an odd height the last cell row has no lower pixel; it counts as colour 0.
    return y + 1 < g.height ? g.at(x, y + 1) : 0;
  };
  std::string out;
  int next_row = -1;
  int next_column = -1;
  int foreground = -1;
  int background = -1;
  char text[32];
  for (int y = 0; y < now.height; y += 2) {
    for (int x = 0; x < now.width; ++x) {
      const std::uint8_t up = now.at(x, y);
      const std::uint8_t down = lower(now, x, y);
      if (!all && before.at(x, y) == up && lower(before, x, y) == down) continue;
      const int row = y / 2;
      // Printing a character moves the cursor one column right, so a position is sent only where a
      // run of changed cells breaks.
      if (row != next_row || x != next_column) {
        std::snprintf(text, sizeof text, "\x1b[%d;%dH", row + 1, x + 1);
        out += text;
      }
      if (up != foreground || down != background) {
        std::snprintf(text, sizeof text, "\x1b[%d;%dm", sgr_colour(up, false), sgr_colour(down, true));
        out += text;
        foreground = up;
        background = down;
      }
      // The upper half block: the foreground colours the upper pixel, the background the lower.
      out += "\u2580";
      next_row = row;
      next_column = x + 1;
    }
  }
  // Keeps the last colours from spilling into later text; the next call starts at -1 and sets its
  // own.
  if (!out.empty()) out += "\x1b[0m";
  return out;
}

std::string picture_status(std::uint64_t passes, bool stopped, Tempo tempo, std::string_view note) {
  const std::string count = with_thousands(passes);
  if (!stopped) return count + " passes \u2014 " + tempo_text(tempo) + " (\u2212/+) \u2014 Esc stops";
  // The note takes the place of the save hint, and only once stopped; while drawing it is ignored.
  const std::string what_s_did = note.empty() ? std::string{"s saves"} : std::string{note};
  return "stopped at " + count + " passes \u2014 " + what_s_did + " \u2014 Esc closes";
}

std::string picture_title(std::uint64_t passes, bool stopped, Tempo tempo, std::string_view note) {
  return "GYROGLYPHICON \u2014 " + picture_status(passes, stopped, tempo, note);
}

}  // namespace gyro
