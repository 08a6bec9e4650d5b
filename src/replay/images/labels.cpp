/*
 * Puts captions into a finished contact sheet by building a taller copy of it. The SheetLabels
 * constructor wraps each text to the width of one picture and notes the largest number of rows;
 * from that number band_height derives one height for all bands, and labelled_height and apply
 * build on it. The layout has to describe the very sheet passed to apply, because pictures are
 * found by arithmetic and not by looking at pixels.
 */
#include "replay/images/labels.h"

#include <algorithm>
#include <cstring>

#include "replay/images/pixel_font.h"
#include "replay/images/sheet.h"
#include "replay/lines/vary.h"

namespace gyro::replay {
namespace {

// Between a picture and its label.
constexpr int label_margin = 2;

// Words in rows of at most `width` characters; a word longer than a row is
// cut.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
  std::vector<std::string> rows;
  std::string row;
  std::size_t start = 0;
  while (start < text.size()) {
    // After the last word find returns npos, which the min turns into the end of the text.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    std::string word = text.substr(start, end - start);
    start = end + 1;
    if (!row.empty() && row.size() + 1 + word.size() <= width) {
      row += ' ' + word;
      continue;
    }
    if (!row.empty()) rows.push_back(row);
    // At width 5, "ab cdefghij" becomes "ab", "cdefg" and "hij": the waiting row goes out first,
    // full pieces are cut off, and the remainder starts a new row that later words may join. A
    // width of 0 would never end this loop.
    for (; word.size() > width; word.erase(0, width)) rows.push_back(word.substr(0, width));
    row = word;
  }
  if (!row.empty()) rows.push_back(row);
  return rows;
}

std::vector<std::string> label_rows(const std::string& text, std::size_t width) {
  // The pass count on a row of its own, apart from the line's numbers.
  const std::size_t passes_at = text.find(" passes ");
  // "1: 3 n 2 passes 500" is split into "1: 3 n 2" and "passes 500". Without a pass count
  // passes_at is npos, and substr takes the whole text.
  std::vector<std::string> rows = wrapped(text.substr(0, passes_at), width);
  if (passes_at != std::string::npos) {
    for (std::string& row : wrapped(text.substr(passes_at + 1), width)) rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace

std::string label_text(int number, const SummaryLine& line, std::optional<std::uint64_t> passes) {
  std::string text = std::to_string(number) + ": " + line_text(line);
  // label_rows searches for exactly this " passes " to split the label, so the two have to change
  // together.
  if (passes) text += " passes " + std::to_string(*passes);
  return text;
}

std::unique_ptr<SheetLabels> make_labels(const std::vector<Picture>& pictures, const Options& options, int width,
                                         int height) {
  std::vector<std::string> texts;
  for (const Picture& picture : pictures)
    texts.push_back(label_text(picture.line_number, picture.line, options.passes));
  // The layout counts in enlarged pixels. Its columns are later a divisor and must not be 0;
  // explore_option_problem refuses --labels without --sheet for that case.
  const SheetLayout layout{pictures.size(), options.sheet_columns, width * options.scale, height * options.scale,
                           options.scale};
  return std::make_unique<SheetLabels>(std::move(texts), layout);
}

// Colour numbers 7 and 9 upwards count as light, so 8 gets white text like 0 to 6.
std::uint8_t label_colour(std::uint8_t background) {
  const bool light = background == 7 || background >= 9;
  return light ? 0 : 15;
}

SheetLabels::SheetLabels(std::vector<std::string> texts, const SheetLayout& layout) : layout_(layout) {
  // At least one character, even under a picture narrower than that, because wrapped needs a width
  // above 0.
  const auto width = static_cast<std::size_t>(std::max(1, characters_within(layout.cell_width, layout.scale)));
  for (const std::string& text : texts) {
    rows_.push_back(label_rows(text, width));
    most_rows_ = std::max(most_rows_, rows_.back().size());
  }
}

int SheetLabels::band_height() const {
  // The margin and the text grow with the enlargement: three rows at scale 2 take (2 + 3 *
  // text_line_height) * 2 pixels.
  return (label_margin + static_cast<int>(most_rows_) * text_line_height) * layout_.scale;
}

std::uint64_t SheetLabels::labelled_height(std::uint64_t sheet_height) const {
  const auto columns = static_cast<std::size_t>(layout_.columns);
  // Rounded up, so a part-filled last row gets its band too: 7 pictures in 3 columns make (7 + 2)
  // / 3 = 3 rows.
  const std::uint64_t picture_rows = (layout_.count + columns - 1) / columns;
  return sheet_height + picture_rows * static_cast<std::uint64_t>(band_height());
}

ColourGrid SheetLabels::apply(const ColourGrid& sheet, std::uint8_t background) const {
  const int band = band_height();
  const int row_pitch = layout_.cell_height + sheet_gap;
  const auto columns = static_cast<std::size_t>(layout_.columns);
  const int picture_rows = static_cast<int>((layout_.count + columns - 1) / columns);
  ColourGrid labelled;
  labelled.width = sheet.width;
  labelled.height = static_cast<int>(labelled_height(static_cast<std::uint64_t>(sheet.height)));
  labelled.colours.assign(static_cast<std::size_t>(labelled.width) * static_cast<std::size_t>(labelled.height),
                          background);
  const auto row_bytes = static_cast<std::size_t>(sheet.width);
  for (int r = 0; r < picture_rows; ++r) {
    const int from = r * row_pitch;
    // Each row of pictures moves down by one band for every row above it: row 0 stays, row 2 moves
    // by two bands.
    const int to = r * (row_pitch + band);
    // Only the picture lines are copied; gaps and bands already hold the background from the
    // assign above.
    for (int y = 0; y < layout_.cell_height; ++y) {
      std::memcpy(labelled.colours.data() + static_cast<std::size_t>(to + y) * row_bytes,
                  sheet.colours.data() + static_cast<std::size_t>(from + y) * row_bytes, row_bytes);
    }
  }
  const std::uint8_t colour = label_colour(background);
  const int scale = layout_.scale;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    // Labels fill the sheet row by row: with 3 columns, i = 4 is column 1 of row 1, and its text
    // starts at that picture's left edge, a scaled margin below its bottom.
    const int left = static_cast<int>(i % columns) * (layout_.cell_width + sheet_gap);
    const int top = static_cast<int>(i / columns) * (row_pitch + band) + layout_.cell_height + label_margin * scale;
    for (std::size_t k = 0; k < rows_[i].size(); ++k) {
      draw_text(labelled, left, top + static_cast<int>(k) * text_line_height * scale, rows_[i][k], colour, scale);
    }
  }
  return labelled;
}

}  // namespace gyro::replay
