#include "models/text/plain_text_view.h"

#include <algorithm>

namespace gyro {
namespace {

// One character per cell, as the drawn view shows them.
char printable(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x20 && byte < 0x7F) return c;
  return byte < 0x20 ? ' ' : '?';
}

std::string row_up_to(const TextScreen& screen, int row, std::size_t length) {
  std::string text = screen.row_text(row).substr(0, length);
  std::transform(text.begin(), text.end(), text.begin(), printable);
  return text;
}

// A finished row: up to its last character that is not blank, but never
// shorter than what was already written of it.
std::size_t finished_length(const TextScreen& screen, int row, std::size_t written) {
  const std::string text = screen.row_text(row);
  const std::size_t last = text.find_last_not_of(' ');
  return std::max(last == std::string::npos ? 0 : last + 1, written);
}

}  // namespace

void PlainTextView::write_line_as(const std::string& text, std::string& out) {
  if (text.starts_with(written_)) {
    out += text.substr(written_.size());
  } else {
    out += end_line();
    out += text;
  }
  written_ = text;
}

std::string PlainTextView::end_line() {
  if (written_.empty()) return {};
  written_.clear();
  return "\n";
}

std::string PlainTextView::update(const TextScreen& screen) {
  std::string out;
  if (screen.clears() != clears_) {
    out += end_line();
    clears_ = screen.clears();
    line_ = 0;
  }
  const std::uint64_t top = screen.scrolled_rows();
  const std::uint64_t cursor_line = top + static_cast<std::uint64_t>(screen.cursor_row());
  if (line_ > cursor_line) {
    // Back up a row (an edit across a row's start): written again below.
    out += end_line();
    line_ = cursor_line;
  }
  for (; line_ < cursor_line; ++line_) {
    // A row scrolled off before it was shown is lost, as on the screen.
    if (line_ >= top) {
      const int row = static_cast<int>(line_ - top);
      write_line_as(row_up_to(screen, row, finished_length(screen, row, written_.size())), out);
    }
    out += '\n';
    written_.clear();
  }
  write_line_as(row_up_to(screen, screen.cursor_row(), static_cast<std::size_t>(screen.cursor_column())), out);
  return out;
}

}  // namespace gyro
