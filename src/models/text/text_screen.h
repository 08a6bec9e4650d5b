#pragma once
// The 80 x 25 colour text screen as a model of cells and one cursor. The
// text console services (text_console.h) write here; a terminal backend
// only shows it.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace gyro {

struct Cell {
  char ch = ' ';
  std::uint8_t color = 7;
  bool operator==(const Cell&) const = default;
};

class TextScreen {
 public:
  static constexpr int columns = 80;
  static constexpr int rows = 25;

  // Blank, cursor at the top left.
  void clear();
  void set_color(std::uint8_t color) { color_ = color & 0x0F; }

  // Text at the cursor: each character in its cell, then one column right,
  // wrapping after the last column; "\n" one row down in the same column,
  // "\r" to the first column; moving below the bottom row scrolls up.
  void write(std::string_view text);
  void put(char c);
  // Takes back the character left of the cursor, the previous row's last one
  // when the cursor stands in the first column. For editing a typed line.
  void erase_back();

  const Cell& at(int row, int column) const { return cells_[static_cast<unsigned>(row * columns + column)]; }
  int cursor_row() const { return row_; }
  int cursor_column() const { return column_; }
  std::string row_text(int row) const;
  // All rows, one per line, with the cursor marked; for failure messages.
  std::string dump() const;
  // Counts every change of cells or cursor, so a terminal redraws only when
  // something changed.
  std::uint64_t version() const { return version_; }
  // How many rows have scrolled off the top since the last clear, and how
  // many clears there were: with them a row's text can be followed as a
  // line of a transcript (plain_text_view.h).
  std::uint64_t scrolled_rows() const { return scrolled_rows_; }
  std::uint64_t clears() const { return clears_; }

 private:
  void store(char c);
  void line_feed();
  void scroll_up();

  std::array<Cell, columns * rows> cells_{};
  int row_ = 0;
  int column_ = 0;
  std::uint8_t color_ = 7;
  std::uint64_t version_ = 0;
  std::uint64_t scrolled_rows_ = 0;
  std::uint64_t clears_ = 0;
};

}  // namespace gyro
