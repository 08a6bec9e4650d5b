// gyroglyphicon-render as a user meets it: the process's own streams, and the
// program's real window and clock for --window.
#include <unistd.h>

#include <iostream>

#include "platform/real_backends.h"
#include "replay/tool.h"

int main(int argc, char** argv) {
  // A render interrupted by Ctrl-C still removes its unfinished file.
  gyro::install_signal_handlers();
  gyro::replay::Environment environment;
  environment.in = &std::cin;
  environment.out = &std::cout;
  environment.err = &std::cerr;
  environment.err_is_terminal = isatty(STDERR_FILENO) != 0;
  environment.make_window = gyro::make_sdl_display;
  environment.make_clock = gyro::make_system_clock;

  const gyro::replay::ToolResult result =
      gyro::replay::run_tool(std::vector<std::string>(argv + 1, argv + argc), environment);
  std::cout.flush();
  if (result.signal != 0) gyro::die_by_signal(result.signal);
  return result.status;
}
