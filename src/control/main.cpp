// The program as a user meets it: a window when there is a display, the
// controlling terminal for the text screen, answers typed or piped in.
#include <cstdlib>

#include "control/driver.h"
#include "platform/real_backends.h"

int main(int, char**) {
  gyro::fill_closed_standard_descriptors();
  gyro::install_signal_handlers();
  // Run by Xlib's exit(1) too, before the terminal could be given back.
  std::atexit([] { gyro::finish_forced_exit(); });
  const auto display = gyro::make_sdl_display();
  const auto terminal = gyro::make_curses_terminal();
  const auto streams = gyro::make_posix_streams();
  const auto clock = gyro::make_system_clock();

  gyro::Backends backends;
  backends.display = display.get();
  backends.terminal = terminal.get();
  backends.streams = streams.get();
  backends.clock = clock.get();
  backends.polls_per_look = gyro::polls_per_look_in_real_use;

  const gyro::RunResult result = gyro::run_program(backends);
  if (result.signal != 0) gyro::die_by_signal(result.signal);
  return result.status;
}
