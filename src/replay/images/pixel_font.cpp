/*
 * Draws text into a colour grid from a built-in table of glyphs. draw_text walks along the string
 * and looks each character up with glyph_for, draw_glyph turns the lit font pixels into squares,
 * and fill_square clips each square to the grid. Unlit pixels are not written, so whatever the
 * grid held shows between the strokes.
 */
#include "replay/images/pixel_font.h"

#include <algorithm>

namespace gyro::replay {
namespace {

// Digits and capitals stand on the whole height; small letters on the lower
// five rows, y and p reaching down to the last.
constexpr std::array<Glyph, 22> glyphs{{
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"#####", "...#.", "..#..", "...#.", "....#", "#...#", ".###."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {"..##.", ".#...", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "...#.", ".##.."}},
    {'-', {".....", ".....", ".....", ".###.", ".....", ".....", "....."}},
    {':', {".....", "..#..", "..#..", ".....", "..#..", "..#..", "....."}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'n', {".....", ".....", "#.##.", "##..#", "#...#", "#...#", "#...#"}},
    {'y', {".....", ".....", "#...#", "#...#", ".####", "....#", ".###."}},
    {'a', {".....", ".....", ".###.", "....#", ".####", "#...#", ".####"}},
    {'e', {".....", ".....", ".###.", "#...#", "#####", "#....", ".###."}},
    {'p', {".....", ".....", "####.", "#...#", "####.", "#....", "#...."}},
    {'s', {".....", ".....", ".####", "#....", ".###.", "....#", "####."}},
    {'?', {".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."}},
    {' ', {".....", ".....", ".....", ".....", ".....", ".....", "....."}},
}};

// Clamping the loop bounds does the clipping: a square of size 3 at left -2 fills column 0 alone,
// and one wholly outside the grid fills nothing.
void fill_square(ColourGrid& grid, int left, int top, int size, std::uint8_t colour) {
  for (int y = std::max(top, 0); y < std::min(top + size, grid.height); ++y) {
    for (int x = std::max(left, 0); x < std::min(left + size, grid.width); ++x) {
      grid.colours[static_cast<std::size_t>(y) * static_cast<std::size_t>(grid.width) + static_cast<std::size_t>(x)] =
          colour;
    }
  }
}

void draw_glyph(ColourGrid& grid, int left, int top, const Glyph& glyph, std::uint8_t colour, int scale) {
  for (int row = 0; row < glyph_height; ++row) {
    for (int column = 0; column < glyph_width; ++column) {
      if (glyph.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] != '#') continue;
      // At scale 2, font column 3 starts 6 pixels right of the glyph's left edge.
      fill_square(grid, left + column * scale, top + row * scale, scale, colour);
    }
  }
}

}  // namespace

// The span refers to the constant table, so it stays valid for the whole run.
std::span<const Glyph> font_glyphs() { return glyphs; }

const Glyph& glyph_for(char c) {
  const auto found = std::find_if(glyphs.begin(), glyphs.end(), [c](const Glyph& g) { return g.character == c; });
  if (found != glyphs.end()) return *found;
  // This second lookup ends because the table holds '?'; without that entry the function would
  // call itself for ever.
  return glyph_for('?');
}

int characters_within(int width, int scale) {
  // The last character needs no space after it.
  return std::max(0, (width + scale) / (glyph_advance * scale));
}

void draw_text(ColourGrid& grid, int left, int top, std::string_view text, std::uint8_t colour, int scale) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Positions depend on the index alone, so a character drawn as '?' or as a blank still takes a
    // full advance.
    draw_glyph(grid, left + static_cast<int>(i) * glyph_advance * scale, top, glyph_for(text[i]), colour, scale);
  }
}

}  // namespace gyro::replay
