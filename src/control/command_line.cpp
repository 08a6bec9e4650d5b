#include "control/command_line.h"

#include <string_view>

namespace gyro {

CommandLineRequest command_line_request(int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument{argv[i]};
    if (argument == "--help") return CommandLineRequest::help;
    if (argument == "--version") return CommandLineRequest::version;
  }
  return CommandLineRequest::run;
}

std::string usage_text() {
  return "Usage: gyroglyphicon [--help | --version]\n"
         "Asks a few questions on the terminal, then draws a chain of rotating arms in a\n"
         "window. Esc stops the drawing, a second Esc ends the program, which writes one\n"
         "summary line on standard output; gyroglyphicon-render draws it again.\n"
         "  --help     this text\n"
         "  --version  the version\n"
         "The manual: man 6 gyroglyphicon\n";
}

std::string version_text(const std::string& version) { return "gyroglyphicon " + version + "\n"; }

}  // namespace gyro
