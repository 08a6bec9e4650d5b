/*
 * Takes the command line from its arguments to a finished result. run_tool parses the options,
 * answers a request for help or the version, gathers the pictures to draw and hands them to
 * LinesRun; each stage that fails ends the run with its own result, so the later ones can count on
 * valid input.
 */
#include "replay/tool.h"

#include <memory>

#include "replay/jobs/lines_run.h"
#include "replay/lines/made_lines.h"
#include "replay/messages.h"

#ifndef GYRO_VERSION
// Used when the build defines no version, so that --version still has an answer.
#define GYRO_VERSION "unknown"
#endif

namespace gyro::replay {
namespace {

// Printed by --help exactly as it stands. The ranges and defaults in it are plain text, not taken
// from the code that applies them, so a change to an option has to be made here too. As an example
// of the geometric spacing it describes, 4 frames of 10000 passes fall at passes 10, 100, 1000 and
// 10000.
const char* const usage_text =
    "Usage: gyroglyphicon-render [OPTION]... [SUMMARY-LINE]\n"
    "Draws the picture of a gyroglyphicon summary line, given as the argument or\n"
    "read from standard input, one picture per line.\n"
    "\n"
    "  --passes N       draw N passes (default: until the picture stops changing)\n"
    "  -o FILE.png      write the picture as an indexed PNG\n"
    "  -o FILE.gif      write it as a GIF; with --frames, an animation\n"
    "  --frames K       K frames of the figure building up (1 to 1000)\n"
    "  --spacing S      geometric (the default: frame k of K at pass N^(k/K), so\n"
    "                   that the figure's growth shows) or linear (even steps)\n"
    "  --delay MS       each frame shown MS milliseconds (10 to 655350; default 40)\n"
    "  --loop           the animation starts again after its last frame\n"
    "  --scale K        each pixel as a K x K square in the file (1 to 16)\n"
    "  --sheet COLUMNS  all lines' pictures in one PNG, COLUMNS side by side;\n"
    "                   --scale 1/K makes each K times smaller there\n"
    "  --labels         on a sheet, each picture's number and line under it\n"
    "  --gallery DIR    thumbnails, an index page and the web page in DIR\n"
    "  --random K       K lines made as the program makes them, written out too\n"
    "  --seed S         the seed of --random (default: a new one, told)\n"
    "  --vary FIELD=FROM..TO[:STEP]\n"
    "                   the one line given, once for each value of that field\n"
    "  -j N, --jobs N   draw N lines at once, or one line on N cores (default: one\n"
    "                   per processor core)\n"
    "  --window         show the drawing in a window; Esc stops it (the file then\n"
    "                   shows the picture as it stands), a second Esc closes it\n"
    "  --terminal       show it so in this terminal (kitty graphics, sixel or\n"
    "                   coloured cells), with no window\n"
    "  --tempo N        there, draw N passes a second (4k, 16M; default unpaced);\n"
    "                   - and + change it, and once stopped s saves the picture\n"
    "                   here as the program names it\n"
    "  --quiet          no progress bar\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "\n"
    "With several lines, FILE.png becomes FILE-N.png for line N.\n"
    "See gyroglyphicon-render(6).\n";

}  // namespace

ToolResult run_tool(const std::vector<std::string>& arguments, const Environment& environment) {
  const Expected<Options, UsageError> parsed = parse_options(arguments);
  // A usage error comes before everything else, even when --help is among the arguments; the hint
  // goes on a line of its own under the parser's message.
  if (!parsed) return bad_input(environment, parsed.error().message + "\nTry '" + tool_name + " --help'.");
  const Options& options = *parsed;
  // Help and version are answered before any pictures are gathered, so neither needs a summary
  // line. Given both, help wins.
  if (options.help) return print_answer(environment, usage_text);
  if (options.version) return print_answer(environment, std::string{tool_name} + " " + GYRO_VERSION + "\n");
  const Expected<std::vector<Picture>, ToolResult> read = pictures_to_draw(options, environment);
  // The error is already a complete ToolResult and is passed on unchanged, without the hint about
  // --help.
  if (!read) return read.error();
  // options refers into parsed, so parsed and read both have to stay alive until run returns.
  return LinesRun{options, environment, *read}.run();
}

}  // namespace gyro::replay
