/*
 * Reads the arguments from left to right into one CommandLine and builds the texts that answer
 * help and version. Nothing here prints or ends the program: a bad tempo is only recorded as a
 * problem for the caller to act on.
 */
#include "control/command_line.h"

#include <optional>
#include <string_view>

namespace gyro {
namespace {

constexpr std::string_view tempo_option = "--tempo";

// given is false only when --tempo is the last argument; the message then quotes no value. An
// empty one, as in --tempo=, is quoted as ''.
std::string tempo_problem(std::string_view value, bool given) {
  const std::string what = "gyroglyphicon: --tempo takes passes a second (1 to 1000000000, or with k or M: 4k, "
                           "16M) or unpaced";
  return given ? what + ", not '" + std::string{value} + "'" : what;
}

}  // namespace

CommandLine read_command_line(int argc, const char* const* argv) {
  CommandLine line;
  bool request_found = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument{argv[i]};
    // The first request wins; a later one matches no other branch and is passed over.
    if (!request_found && (argument == "--help" || argument == "--version")) {
      line.request = argument == "--help" ? CommandLineRequest::help : CommandLineRequest::version;
      request_found = true;
    } else if (argument == "--hold") {
      line.hold = true;
    } else if (argument == tempo_option || argument.starts_with("--tempo=")) {
      const bool separate = argument == tempo_option;
      const bool given = !separate || i + 1 < argc;
      // The separate form takes the next argument whatever it looks like, so in "--tempo --help"
      // the second word is the value and no help is requested. In the joined form the name and its
      // equals sign, 8 characters, are cut off: --tempo=4k gives 4k.
      const std::string_view value = separate ? (given ? std::string_view{argv[++i]} : std::string_view{})
                                              : argument.substr(tempo_option.size() + 1);
      const std::optional<Tempo> tempo = parse_tempo(value);
      if (tempo) {
        // The last readable tempo wins, while the first problem stays, even if a good tempo
        // follows it.
        line.tempo = *tempo;
      } else if (line.problem.empty()) {
        line.problem = tempo_problem(value, given);
      }
    }
  }
  return line;
}

CommandLineRequest command_line_request(int argc, const char* const* argv) {
  return read_command_line(argc, argv).request;
}

std::string usage_text() {
  return "Usage: gyroglyphicon [--tempo N] [--hold] | --help | --version\n"
         "Asks a few questions on the terminal, then draws a chain of rotating arms in a\n"
         "window. Esc stops the drawing, a second Esc ends the program, which writes one\n"
         "summary line on standard output; gyroglyphicon-render draws it again.\n"
         "While drawing, - and + slow it down and speed it up (250 to 64 M passes a\n"
         "second, or unpaced); once stopped, s saves the picture as a PNG here.\n"
         "  --tempo N  start at N passes a second (4k, 16M: thousands, millions),\n"
         "             or unpaced, the default\n"
         "  --hold     at the end, wait for Enter before closing the terminal\n"
         "  --help     this text\n"
         "  --version  the version\n"
         "The manual: man 6 gyroglyphicon\n";
}

std::string version_text(const std::string& version) { return "gyroglyphicon " + version + "\n"; }

}  // namespace gyro
