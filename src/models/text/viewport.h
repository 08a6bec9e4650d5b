#pragma once
// Which part of the 80 x 25 text screen a smaller terminal shows: the rows
// and columns around the cursor, so that the prompt and what is typed stay
// in view. The screen itself stays 80 x 25.
#include <algorithm>

#include "models/text/text_screen.h"

namespace gyro {

struct Viewport {
  // The screen's cell shown at the terminal's top left.
  int top = 0;
  int left = 0;
  // How many of the screen's rows and columns are shown.
  int rows = 0;
  int columns = 0;
  bool operator==(const Viewport&) const = default;
};

namespace viewport_detail {
// Along one axis: all of it when it fits, else the stretch that ends at the
// cursor, never beyond the screen's edges.
struct Span {
  int start;
  int length;
};
constexpr Span span_around(int terminal_size, int screen_size, int cursor) {
  const int length = std::clamp(terminal_size, 0, screen_size);
  if (length == 0) return {0, 0};
  const int start = std::clamp(cursor - length + 1, 0, screen_size - length);
  return {start, length};
}
}  // namespace viewport_detail

constexpr Viewport viewport_for(int terminal_rows, int terminal_columns, int cursor_row, int cursor_column) {
  const auto rows = viewport_detail::span_around(terminal_rows, TextScreen::rows, cursor_row);
  const auto columns = viewport_detail::span_around(terminal_columns, TextScreen::columns, cursor_column);
  return {rows.start, columns.start, rows.length, columns.length};
}

}  // namespace gyro
