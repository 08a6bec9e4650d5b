/*
 * Supplies the pictures to draw, either read directly or made first as random lines or variations
 * of a given one. Made lines are joined into one text, which is printed and then, if pictures are
 * wanted, read back through LineReader. What is drawn therefore comes from the same text the user
 * was shown.
 */
#include "replay/lines/made_lines.h"

#include <memory>
#include <sstream>
#include <string>

#include "replay/explore_options.h"
#include "replay/messages.h"
#include "replay/lines/random_lines.h"
#include "replay/lines/vary.h"

namespace gyro::replay {
namespace {

// The reader's line buffer kept off the stack.
Expected<std::vector<Picture>, ToolResult> read_lines(const Options& options, const Environment& environment) {
  return std::make_unique<LineReader>(options, environment)->read();
}

Expected<std::string, ToolResult> random_lines(const Options& options, const Environment& environment) {
  std::uint32_t seed = 0;
  if (options.seed) {
    seed = *options.seed;
  } else {
    // Without a source of fresh seeds the seed is 0; either way it is told, so that the run can be
    // repeated.
    seed = environment.fresh_seed ? environment.fresh_seed() : 0;
    *environment.err << tool_name << ": " << seed_note(seed) << '\n';
  }
  std::string lines;
  for (std::uint64_t i = 0; i < *options.random_count; ++i) lines += format_summary_line(random_picture(seed, i).line);
  return lines;
}

// The one line given, as the argument or alone on standard input.
Expected<std::string, ToolResult> varied_lines(const Options& options, const Environment& environment) {
  Expected<std::vector<Picture>, ToolResult> given = read_lines(options, environment);
  if (!given) return given.error();
  // Input with no summary line has already ended as an error in read_lines, so this refuses two or
  // more; blank lines do not count.
  if (given->size() != 1) {
    return bad_input(environment,
                     "--vary changes one summary line; standard input has " + std::to_string(given->size()));
  }
  const Expected<std::vector<SummaryLine>> varied = vary_line(given->front().line, *options.vary);
  if (!varied) return bad_input(environment, varied.error().reason);
  std::string lines;
  for (const SummaryLine& line : *varied) lines += format_summary_line(line);
  return lines;
}

}  // namespace

Expected<std::vector<Picture>, ToolResult> pictures_to_draw(const Options& options, const Environment& environment) {
  if (!makes_lines(options)) return read_lines(options, environment);
  const Expected<std::string, ToolResult> made =
      options.random_count ? random_lines(options, environment) : varied_lines(options, environment);
  if (!made) return made.error();
  // Written before anything is drawn: when standard output fails, the tool ends here with that
  // result.
  if (const ToolResult written = print_answer(environment, *made); written.status != exit_status::ok) return written;
  if (!draws_pictures(options)) return ToolResult{};
  // Read back as any lines are, so that each is checked and numbered alike.
  std::istringstream in{*made};
  // Copies, so that the caller's input and options stay as they were; they and the stream outlive
  // the reader, which holds references to them.
  Environment reading = environment;
  reading.in = &in;
  Options made_options = options;
  // A line given as the argument would otherwise be read again in place of the made ones, since
  // LineReader prefers it to the stream.
  made_options.line.reset();
  return read_lines(made_options, reading);
}

}  // namespace gyro::replay
