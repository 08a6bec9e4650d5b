#pragma once
// The options that make lines (--random, --seed, --vary) and those that show
// many pictures (--labels, --gallery): which go together.
#include <optional>
#include <string>

#include "replay/lines/random_lines.h"
#include "replay/tool.h"

namespace gyro::replay {

// Whether the lines are made here rather than read.
bool makes_lines(const Options& options);
// Whether any picture is drawn; made lines alone are only written out.
bool draws_pictures(const Options& options);

// What is wrong with these options together, for the user; nothing when
// they go together.
std::optional<std::string> explore_option_problem(const Options& options);

}  // namespace gyro::replay
