#pragma once
// The labels of a contact sheet (--labels): under each picture, in a band
// of the sheet's background, its number and its line, and the pass count
// when one was asked for, in the program's own pixel font (pixel_font.h),
// so that a tile leads back to its line and the sheet stays the same bytes
// on any machine. The font is never reduced with the pictures: at --scale
// 1/4 a label is as legible as at full size.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "models/reduce.h"
#include "replay/lines/line_reader.h"
#include "replay/lines/summary_line.h"
#include "replay/tool.h"

namespace gyro::replay {

// "12: 3 n 2 2 3 40 7 12 0", and "passes 200000" after it when given.
std::string label_text(int number, const SummaryLine& line, std::optional<std::uint64_t> passes);

// Where a sheet's pictures stand: as ContactSheet places them.
struct SheetLayout {
  std::size_t count = 0;
  int columns = 1;
  // A picture's size on the sheet, enlargement included.
  int cell_width = 0;
  int cell_height = 0;
  // The enlargement, which the font takes too.
  int scale = 1;
};

class SheetLabels {
 public:
  // One label text per picture, in the sheet's order.
  SheetLabels(std::vector<std::string> texts, const SheetLayout& layout);

  // Each label in rows that fit under its picture, broken between words.
  const std::vector<std::vector<std::string>>& rows() const { return rows_; }
  // The band under each row of pictures: room for the longest label.
  int band_height() const;
  // The sheet's height with a band under every row of pictures.
  std::uint64_t labelled_height(std::uint64_t sheet_height) const;

  // The sheet with the bands put in, each label written in the colour that
  // stands out on the background.
  ColourGrid apply(const ColourGrid& sheet, std::uint8_t background) const;

 private:
  SheetLayout layout_;
  std::vector<std::vector<std::string>> rows_;
  std::size_t most_rows_ = 0;
};

// The labels of these pictures on a sheet of pictures of width x height,
// before any enlargement, as the options draw them.
std::unique_ptr<SheetLabels> make_labels(const std::vector<Picture>& pictures, const Options& options, int width,
                                         int height);

// White on the dark colours, black on the light ones.
std::uint8_t label_colour(std::uint8_t background);

}  // namespace gyro::replay
