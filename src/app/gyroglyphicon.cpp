// The program as a user meets it: a window when there is a display, else the
// picture in the controlling terminal, which also shows the text screen;
// answers typed or piped in.
#include <cstdlib>
#include <optional>
#include <string>

#include "control/command_line.h"
#include "control/driver.h"
#include "services/keys.h"
#include "backends/files/picture_files.h"
#include "backends/posix/ending_signals.h"
#include "backends/posix/hold_until_enter.h"
#include "backends/posix/posix_streams.h"
#include "backends/posix/system_clock.h"
#include "backends/sdl/sdl_display.h"
#include "backends/terminal/curses_terminal.h"
#include "backends/posix/signal_watchdog.h"
#include "services/signals.h"
#include "backends/posix/stop_and_resize_signals.h"
#include "services/standard_io.h"
#include "backends/terminal/terminal_display.h"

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
  const gyro::CommandLine command_line = gyro::read_command_line(argc, argv);
  switch (command_line.request) {
    case gyro::CommandLineRequest::help:
      return answer(gyro::usage_text());
    case gyro::CommandLineRequest::version:
      return answer(gyro::version_text(GYRO_VERSION));
    case gyro::CommandLineRequest::run:
      break;
  }
  if (!command_line.problem.empty()) {
    gyro::make_posix_streams()->write_error(command_line.problem + "\n");
    return gyro::bad_arguments_status;
  }
  gyro::install_signal_handlers();
  // For an ending signal that SDL or Xlib would keep waiting.
  gyro::start_signal_watchdog([] { gyro::finish_ended_by_signal(); });
  // Run by Xlib's exit(1) too, before the terminal could be given back.
  std::atexit([] { gyro::finish_forced_exit(); });
  // The terminal's stop and resize state, shared by all that use the terminal.
  gyro::TerminalSignals terminal_signals;
  const auto terminal = gyro::make_curses_terminal(terminal_signals);
  gyro::UserDisplayLinks links;
  links.keys = terminal.get();
  links.signals = &terminal_signals;
  links.tell = [](std::string_view line) { gyro::write_error_line(std::string{line}.c_str()); };
  links.passes = gyro::passes_drawn;
  gyro::WindowLinks window_links;
  window_links.passes = gyro::passes_drawn;
  window_links.terminal = {[&terminal_signals] { return terminal_signals.fd(); },
                           [&terminal_signals] { return terminal_signals.notes_waiting(); }};
  const auto display = gyro::make_user_display(gyro::make_sdl_display(window_links), links);
  const auto streams = gyro::make_posix_streams();
  const auto clock = gyro::make_system_clock();
  const auto picture_files = gyro::make_picture_files();

  gyro::Backends backends = gyro::backends_for_real_use(*display, *terminal, *streams, *clock);
  backends.picture_files = picture_files.get();
  backends.tempo = command_line.tempo;
  const gyro::RunResult result = gyro::run_program(backends);
  if (result.signal != 0) gyro::die_by_signal(result.signal);
  if (command_line.hold) {
    gyro::hold_until_enter(gyro::hold_prompt);
    if (const int signal = gyro::pending_signal()) gyro::die_by_signal(signal);
  }
  return result.status;
}
