#pragma once
// The program's only two arguments: --help and --version. Anything else on
// the command line is ignored, as it always was.
#include <string>

namespace gyro {

enum class CommandLineRequest { run, help, version };

// The first --help or --version among the arguments; run when there is none.
CommandLineRequest command_line_request(int argc, const char* const* argv);

// What --help writes: a short usage that points at the manual page.
std::string usage_text();
// What --version writes, for this version.
std::string version_text(const std::string& version);

// Help or version could not be written to standard output: said on
// standard error with this prefix, then this status.
inline constexpr const char* answer_lost_prefix = "gyroglyphicon: could not write to standard output: ";
inline constexpr int answer_lost_status = 2;

}  // namespace gyro
