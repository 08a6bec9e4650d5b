#pragma once
// The summary lines to draw, from the argument or standard input, each
// checked as it is read.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "replay/expected.h"
#include "replay/lines/summary_line.h"
#include "replay/tool.h"

namespace gyro::replay {

// One line to draw, with the file its picture goes to.
struct Picture {
  SummaryLine line;
  int line_number = 0;
  std::string output;
};

// Lines are read one at a time and each checked at once, only the parsed
// line kept: a huge or endless input costs no more memory than one line, and
// a signal is seen between lines.
class LineReader {
 public:
  LineReader(const Options& options, const Environment& environment) : options_(options), environment_(environment) {}

  // The pictures, or how the tool ends instead: a bad line, no line, a signal.
  Expected<std::vector<Picture>, ToolResult> read();

 private:
  // Each line of standard input added; nothing when all were good, else how
  // the tool ends.
  std::optional<ToolResult> read_input();
  std::optional<ToolResult> add(std::string_view text, int number);
  void number_outputs();

  const Options& options_;
  const Environment& environment_;
  // One more than the longest line, for getline's end of string.
  std::array<char, longest_line + 1> buffer_{};
  std::vector<Picture> pictures_;
};

}  // namespace gyro::replay
