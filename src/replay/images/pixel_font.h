#pragma once
// A small pixel font of the program's own, for the labels on a contact
// sheet: the glyphs are a table here, not a font of the system, so a sheet
// is the same bytes on every machine. Only the characters a label needs.
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "models/reduce.h"

namespace gyro::replay {

inline constexpr int glyph_width = 5;
inline constexpr int glyph_height = 7;
// From one character's left edge to the next, and from one row's top to the
// next.
inline constexpr int glyph_advance = glyph_width + 1;
inline constexpr int text_line_height = glyph_height + 2;

// Each row of the glyph from the top, '#' for a lit pixel.
struct Glyph {
  char character;
  std::array<std::string_view, glyph_height> rows;
};

std::span<const Glyph> font_glyphs();
// The glyph for c; '?' for a character the font lacks.
const Glyph& glyph_for(char c);

// The characters of a row of text that fit in this many pixels at this
// enlargement.
int characters_within(int width, int scale);

// Writes text on the grid with its top left corner at (left, top), each font
// pixel as a scale x scale square; what falls off the grid is dropped.
void draw_text(ColourGrid& grid, int left, int top, std::string_view text, std::uint8_t colour, int scale);

}  // namespace gyro::replay
