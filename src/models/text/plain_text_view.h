#pragma once
// The text screen for a terminal that cannot move its cursor (TERM=dumb, an
// editor's shell buffer, a log): what the program writes, as lines of plain
// text, with no escape sequences. Each row is followed as a line of a
// transcript: what is added to it is written as it comes, a row left behind
// ends its line, and a row changed in a way that cannot be appended (an
// edit, a prompt written over) is written again on a line of its own.
#include <cstdint>
#include <string>

#include "models/text/text_screen.h"

namespace gyro {

class PlainTextView {
 public:
  // The text that brings the terminal from what it shows to screen.
  std::string update(const TextScreen& screen);
  // Ends the line being written, for text that must start a line of its own
  // (the summary line, the shell's prompt); empty when none is.
  std::string end_line();

 private:
  void write_line_as(const std::string& text, std::string& out);

  std::uint64_t clears_ = 0;
  // The line being written, numbered from the last clear, rows scrolled off
  // included; and what of it is written.
  std::uint64_t line_ = 0;
  std::string written_;
};

}  // namespace gyro
