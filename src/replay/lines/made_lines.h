#pragma once
// The lines to draw: read from the argument or standard input, or made here
// (--random, --vary) and then written to standard output, one a line, so
// that they can be kept. Made lines go through the same check as read ones.
#include <vector>

#include "replay/expected.h"
#include "replay/lines/line_reader.h"
#include "replay/tool.h"

namespace gyro::replay {

// The pictures, or how the tool ends instead: a bad line or option value,
// a signal, standard output that cannot be written, or (status ok) lines
// only made and written, with nothing to draw.
Expected<std::vector<Picture>, ToolResult> pictures_to_draw(const Options& options, const Environment& environment);

}  // namespace gyro::replay
