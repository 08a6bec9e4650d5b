#pragma once
// A summary line read back: every value the drawing depends on apart from the
// surface, checked field by field.
#include <array>
#include <string>
#include <string_view>
#include <variant>

#include "engine/arm_table.h"
#include "models/int16.h"
#include "replay/expected.h"

namespace gyro::replay {

struct SummaryLine {
  i16 detail = 0;
  char ch = 'n';
  i16 offset = 0;  // offset mode only
  i16 xnum = 0;
  i16 ynum = 0;
  i16 num_arms = 0;
  std::array<i16, max_arm_count> rad_num{};
  i16 bkcolor = 0;
};

// What is wrong with a line: the field (1-based position and name) and why.
struct LineError {
  int position = 0;
  std::string field;
  std::string problem;
};

using ParsedLine = Expected<SummaryLine, LineError>;

// Fields are separated by blanks; a line end, or blanks, at either end are
// ignored. The first wrong field, from the left, is the one reported.
ParsedLine parse_summary_line(std::string_view text);

// "line 3, field 7 (rad_num of arm 1): not a number: 'x'"
std::string describe(const LineError& error, int line_number);

// The line as the program writes it, line end included.
std::string format_summary_line(const SummaryLine& line);

}  // namespace gyro::replay
