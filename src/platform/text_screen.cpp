/*
 * Keeps a grid of character cells and a cursor, and edits both as text arrives. Characters from
 * write() go through put(), and both move down through line_feed(), which scrolls on the last row.
 * Edits raise version_; line_feed() and scroll_up() leave that to their callers.
 */
#include "platform/text_screen.h"

#include <algorithm>

namespace gyro {

void TextScreen::clear() {
  cells_.fill(Cell{});
  row_ = 0;
  column_ = 0;
  ++version_;
}

void TextScreen::write(std::string_view text) {
  for (const char c : text) {
    if (c == '\n') {
      line_feed();
    } else if (c == '\r') {
      column_ = 0;
    } else {
      put(c);
    }
  }
  ++version_;
}

void TextScreen::put(char c) {
  cells_[static_cast<unsigned>(row_ * columns + column_)] = Cell{c, color_};
  // Filling the last column wraps at once, so a newline written right after it moves down a second
  // row.
  if (++column_ == columns) {
    column_ = 0;
    line_feed();
  }
  ++version_;
}

void TextScreen::erase_back() {
  if (column_ > 0) {
    --column_;
  } else if (row_ > 0) {
    --row_;
    column_ = columns - 1;
  } else {
    return;
  }
  cells_[static_cast<unsigned>(row_ * columns + column_)] = Cell{};
  ++version_;
}

// Keeps the column; going back to column 0 takes a carriage return or a wrap.
void TextScreen::line_feed() {
  if (row_ == rows - 1) {
    scroll_up();
  } else {
    ++row_;
  }
}

void TextScreen::scroll_up() {
  std::copy(cells_.begin() + columns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - columns, cells_.end(), Cell{});
}

std::string TextScreen::row_text(int row) const {
  std::string text;
  for (int column = 0; column < columns; ++column) text += at(row, column).ch;
  return text;
}

std::string TextScreen::dump() const {
  std::string text;
  for (int row = 0; row < rows; ++row) {
    std::string line = row_text(row);
    if (row == row_) line.insert(static_cast<std::size_t>(column_), "\u2588");
    text += '|' + line + "|\n";
  }
  return text;
}

}  // namespace gyro
