#pragma once
// The signals that end the program: noted, or restoring the terminal first.

namespace gyro {

// Interrupt, terminate and hang-up are noted (services/signals.h) instead of
// killing the process at once, so the terminal can be restored and the
// summary line written first. Reads that wait are interrupted by them.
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
