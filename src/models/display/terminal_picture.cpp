/*
 * Fits the surface to a terminal at a whole-number scale, renders it as colour numbers at that
 * scale, and encodes changed cells as escape sequences. A fit either magnifies or reduces, with
 * the other factor left at 1. Fits come from pixels where these are believable, else from cells,
 * and the resulting grid is what the cell writer compares with the one before.
 */
#include "models/display/terminal_picture.h"

#include <algorithm>
#include <cstdio>

#include "models/text/ansi_colours.h"

namespace gyro {
namespace {

// For a of at least 0 and b above 0: 640 into 300 gives 939 / 300 = 3.
std::int64_t ceil_div(std::int64_t a, std::int64_t b) { return (a + b - 1) / b; }

// The smallest whole number by which width x height fits into the area; at
// most width or height, as an area is at least 1 x 1.
int reduction_into(std::int64_t area_width, std::int64_t area_height, int width, int height) {
  return static_cast<int>(std::max<std::int64_t>(
      {1, ceil_div(width, std::max<std::int64_t>(area_width, 1)), ceil_div(height, std::max<std::int64_t>(area_height, 1))}));
}

bool believable(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= largest_text_area && height <= largest_text_area;
}

// A guess at the pixels of a cell where the terminal does not say them.
constexpr std::int64_t cell_width_guess = 8;
constexpr std::int64_t cell_height_guess = 16;

// Colour numbers 0 to 15 as SGR parameters: 30-37 and 90-97 for the
// foreground, 10 more for the background.
int sgr_colour(std::uint8_t colour, bool background) {
  const Shade& shade = terminal_shades[colour & 0x0F];
  return shade.base + (shade.bright ? 90 : 30) + (background ? 10 : 0);
}

}  // namespace

PictureFit fit_pixels(std::int64_t width, std::int64_t height) {
  if (!believable(width, height)) return {};
  // One side too small is enough to reduce: 500 x 1000 needs 2 for the width and 1 for the height,
  // so 2.
  if (width < Surface::width || height < Surface::height) {
    return {1, reduction_into(width, height, Surface::width, Surface::height)};
  }
  // The tighter side decides: 1920 x 1080 gives min(3, 2) = 2. Both quotients are at least 1 after
  // the test above.
  return {static_cast<int>(std::min(width / Surface::width, height / Surface::height)), 1};
}

PictureFit fit_image(const TextArea& area, bool keep_last_row) {
  const bool short_by_a_row = keep_last_row && area.rows > 1;
  if (believable(area.x_pixels, area.y_pixels)) {
    // Multiplied before dividing, to keep the fraction of a row: 1080 pixels in 45 rows leave 1080
    // * 44 / 45 = 1056.
    const std::int64_t height = short_by_a_row ? area.y_pixels * (area.rows - 1) / area.rows : area.y_pixels;
    return fit_pixels(area.x_pixels, height);
  }
  if (area.columns <= 0 || area.rows <= 0) return {};
  // However many cells, no larger than the largest picture.
  const std::int64_t width = std::min<std::int64_t>(area.columns * cell_width_guess, largest_text_area);
  const std::int64_t height =
      std::min<std::int64_t>((short_by_a_row ? area.rows - 1 : area.rows) * cell_height_guess, largest_text_area);
  return fit_pixels(width, height);
}

PictureFit fit_cells(int columns, int rows) {
  if (columns <= 0 || rows <= 0) return {};
  // Each row counts as two pixels: 80 x 24 cells are 80 x 48, needing 8 and 10, so the reduction
  // is 10. Widened before doubling, so a large row count cannot overflow.
  return {1, reduction_into(columns, 2 * std::int64_t{rows}, Surface::width, Surface::height)};
}

ColourGrid frame_colours(const Surface& surface, const PictureFit& fit) {
  ColourGrid grid = reduce_lit_wins(surface, fit.reduce, fit.reduce);
  const auto background = static_cast<std::uint8_t>(surface.background());
  // Done before magnifying, so each small pixel is replaced once and its copies follow.
  for (std::uint8_t& c : grid.colours) c = c == 0 ? background : c;
  if (fit.magnify <= 1) return grid;
  const int k = std::min(fit.magnify, largest_magnify);
  ColourGrid big{grid.width * k, grid.height * k, {}};
  big.colours.resize(static_cast<std::size_t>(big.width) * static_cast<std::size_t>(big.height));
  auto out = big.colours.begin();
  for (int y = 0; y < big.height; ++y) {
    // Each small row is written k times, each of its pixels k times across; fill_n returns where
    // the next run starts.
    for (int x = 0; x < grid.width; ++x) out = std::fill_n(out, k, grid.at(x, y / k));
  }
  return big;
}

std::string cell_updates(const ColourGrid& now, const ColourGrid& before) {
  // When the sizes differ, the test below stops at this flag and does not read the old grid, which
  // may be smaller or empty.
  const bool all = before.width != now.width || before.height != now.height;
  const auto lower = [](const ColourGrid& g, int x, int y) -> std::uint8_t {
    return y + 1 < g.height ? g.at(x, y + 1) : 0;
  };
  std::string out;
  // No cell or colour is -1, so the first cell written gets both a cursor move and its colours.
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
      // Writing a cell moves the cursor one column on, so a changed cell right after another needs
      // no move.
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
      out += "\u2580";
      next_row = row;
      next_column = x + 1;
    }
  }
  // Leaves the terminal in its default colours; with no cell changed, the result stays empty.
  if (!out.empty()) out += "\x1b[0m";
  return out;
}

}  // namespace gyro
