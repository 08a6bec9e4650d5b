/*
 * Judges from the option values alone what kind of run was asked for, and whether the options
 * contradict each other.
 */
#include "replay/explore_options.h"

namespace gyro::replay {

bool makes_lines(const Options& options) { return options.random_count || options.vary; }

bool draws_pictures(const Options& options) {
  return !options.output.empty() || options.window || !options.gallery.empty();
}

// Stops at the first conflict, so the user is told of one problem at a time.
std::optional<std::string> explore_option_problem(const Options& options) {
  if (options.seed && !options.random_count) return "--seed needs --random";
  if (options.random_count && options.vary) return "--random or --vary: not both";
  if (options.random_count && options.line) return "--random makes its own lines: no summary line with it";
  if (options.labels && options.sheet_columns == 0) return "--labels needs --sheet";
  // The checks below concern --gallery only; with no gallery directory given, nothing is left to
  // object to.
  if (options.gallery.empty()) return std::nullopt;
  if (!options.output.empty() || options.window)
    return "--gallery writes its own files: not with -o, --window or --terminal";
  if (options.scale > 1) return "--gallery takes --scale 1/K only: its thumbnails are the pictures made smaller";
  return std::nullopt;
}

}  // namespace gyro::replay
