#pragma once
// The backends a user meets: an SDL window, the controlling terminal through
// ncurses, the process's own standard streams and the system clocks.
#include <memory>

#include "platform/backends.h"

namespace gyro {

// A window when a real video driver can open one; open() fails otherwise.
std::unique_ptr<Display> make_sdl_display();
// The controlling terminal; unavailable when the process has none.
std::unique_ptr<Terminal> make_curses_terminal();
std::unique_ptr<StandardStreams> make_posix_streams();
// Standard input, output or error closed at start gets /dev/null, opened for
// reading, so that no other file (the X connection) takes its number: input
// then ends at once and a write there fails. First thing in main.
void fill_closed_standard_descriptors();
std::unique_ptr<Clock> make_system_clock();

// Interrupt, terminate and hang-up are noted (signals.h) instead of killing
// the process at once, so the terminal can be restored and the summary line
// written first. Reads that wait are interrupted by them.
void install_signal_handlers();
// True when the caller left SIGPIPE to end the process: a pipe whose reader
// went away then ends the program by it, once the terminal is restored, as
// it would any other program in a pipeline. While running it is ignored.
bool broken_pipe_ends_by_signal();
// Raises the signal with its default action, unblocked for this thread.
// Async-signal-safe.
void raise_by_default_action(int signal_number);
// After the terminal is restored: end the process by that signal, so that
// the shell sees how it ended.
[[noreturn]] void die_by_signal(int signal_number);

}  // namespace gyro
