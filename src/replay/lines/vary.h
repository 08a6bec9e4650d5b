#pragma once
// One summary line with one field changed (--vary FIELD=FROM..TO[:STEP]),
// and a line's neighbours: each field one step down and one step up. Fields
// go by the names the manual page uses: detail, offset, xnum, ynum,
// num_arms, rad_numK (arm K's radius divisor, K from 0) and bkcolor.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "replay/expected.h"
#include "replay/lines/summary_line.h"

namespace gyro::replay {

struct VarySpec {
  std::string field;
  std::int32_t from = 0;
  std::int32_t to = 0;
  // Always positive; the values run down from FROM when TO lies below it.
  std::int32_t step = 1;
};

// The option's value read; the reason, for the user, when it is not one.
Expected<VarySpec> parse_vary(std::string_view text);

// The values in order, FROM first.
std::vector<std::int32_t> vary_values(const VarySpec& spec);

// The line once for each value, with that field changed; the arm count cuts
// the radius list or extends it by its last divisor. The first value the
// line cannot hold (a field it does not have, or a line the tool would
// refuse) is the failure, naming the field and the value.
Expected<std::vector<SummaryLine>> vary_line(const SummaryLine& line, const VarySpec& spec);

struct Neighbour {
  std::string field;
  std::int32_t value = 0;
  SummaryLine line;
};

// Every field of the line, in the line's order, one step down and then one
// step up; a value the line cannot hold is left out.
std::vector<Neighbour> neighbours(const SummaryLine& line);

// The summary line as text, without its line end.
std::string line_text(const SummaryLine& line);

}  // namespace gyro::replay
