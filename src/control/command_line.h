#pragma once
// The program's arguments: --help, --version, --tempo and --hold. Anything
// else on the command line is ignored, as it always was.
#include <string>

#include "models/tempo.h"

namespace gyro {

enum class CommandLineRequest { run, help, version };

struct CommandLine {
  // The first --help or --version among the arguments; run when there is none.
  CommandLineRequest request = CommandLineRequest::run;
  // --tempo N (or --tempo=N): the tempo the drawing starts at.
  Tempo tempo;
  // --hold: after the last line, wait for Enter on the terminal before
  // ending, so that a terminal opened for the program stays readable.
  bool hold = false;
  // Why the arguments cannot be followed (a --tempo with no rate it
  // takes), for standard error; empty when they can.
  std::string problem;
};

CommandLine read_command_line(int argc, const char* const* argv);
// The request alone.
CommandLineRequest command_line_request(int argc, const char* const* argv);

// What --help writes: a short usage that points at the manual page.
std::string usage_text();
// What --version writes, for this version.
std::string version_text(const std::string& version);

// Help or version could not be written to standard output: said on
// standard error with this prefix, then this status.
inline constexpr const char* answer_lost_prefix = "gyroglyphicon: could not write to standard output: ";
inline constexpr int answer_lost_status = 2;
// Arguments that cannot be followed: the problem on standard error, then
// this status, before anything is asked or drawn.
inline constexpr int bad_arguments_status = 2;

// The line that --hold writes on the terminal before it waits.
inline constexpr const char* hold_prompt = "Press Enter to close.";

}  // namespace gyro
