/*
 * Keeps the cell grid and cursor in step as text is written, erased and scrolled. Both write and
 * put go through store, which wraps at the last column and hands row changes to line_feed, which
 * scrolls at the bottom. Changes raise version_, while scrolled_rows_ restarts at each clear.
 */
#include "models/text/text_screen.h"

#include <algorithm>

namespace gyro {

void TextScreen::clear() {
  cells_.fill(Cell{});
  row_ = 0;
  column_ = 0;
  scrolled_rows_ = 0;
  ++clears_;
  ++version_;
}

// Text written over itself with the cursor back where it was, as a prompt
// asked again is, changes nothing a terminal would show.
void TextScreen::write(std::string_view text) {
  const std::uint64_t before = version_;
  const int row = row_;
  const int column = column_;
  for (const char c : text) {
    if (c == '\n') {
      line_feed();
    } else if (c == '\r') {
      column_ = 0;
    } else {
      store(c);
    }
  }
  // Covers moves that altered no cell, such as a lone "\r" from column 5, which store never
  // counted.
  if (version_ == before && (row_ != row || column_ != column)) ++version_;
}

void TextScreen::put(char c) {
  store(c);
  ++version_;  // the cursor moved
}

void TextScreen::store(char c) {
  Cell& cell = cells_[static_cast<unsigned>(row_ * columns + column_)];
  const Cell written{c, color_};
  if (!(cell == written)) {
    cell = written;
    ++version_;
  }
  // Wraps as soon as column 79 is filled, so column_ stays a valid index; filling the bottom right
  // cell scrolls at once.
  if (++column_ == columns) {
    column_ = 0;
    line_feed();
  }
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

void TextScreen::line_feed() {
  if (row_ == rows - 1) {
    scroll_up();
  } else {
    ++row_;
  }
}

void TextScreen::scroll_up() {
  // The ranges overlap; copying forwards is sound because the destination starts before the
  // source.
  std::copy(cells_.begin() + columns, cells_.end(), cells_.begin());
  std::fill(cells_.end() - columns, cells_.end(), Cell{});
  ++scrolled_rows_;
  ++version_;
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
