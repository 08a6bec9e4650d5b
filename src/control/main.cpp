// The program as a user meets it: a window when there is a display, the
// controlling terminal for the text screen, answers typed or piped in.
#include <cstdlib>
#include <optional>
#include <string>

#include "control/command_line.h"
#include "control/driver.h"
#include "platform/real_backends.h"

#ifndef GYRO_VERSION
#define GYRO_VERSION "unknown"
#endif

namespace {

// Help or version on standard output, before anything else is started.
int answer(const std::string& text) {
  const auto streams = gyro::make_posix_streams();
  const std::optional<gyro::WriteFailure> failure = streams->write_output(text);
  if (!failure) return 0;
  streams->write_error(gyro::answer_lost_prefix + failure->reason + "\n");
  return gyro::answer_lost_status;
}

}  // namespace

int main(int argc, char** argv) {
  gyro::fill_closed_standard_descriptors();
  switch (gyro::command_line_request(argc, argv)) {
    case gyro::CommandLineRequest::help:
      return answer(gyro::usage_text());
    case gyro::CommandLineRequest::version:
      return answer(gyro::version_text(GYRO_VERSION));
    case gyro::CommandLineRequest::run:
      break;
  }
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
