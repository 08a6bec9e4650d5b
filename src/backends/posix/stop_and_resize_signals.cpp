#include "backends/posix/stop_and_resize_signals.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "backends/posix/ending_signals.h"
#include "backends/posix/signal_actions.h"

namespace gyro {

TerminalSignalState terminal_signals;

namespace {

void install_stop_handler();

// Ctrl-Z: the terminal as it was found while the process is stopped, then
// back to the program's modes. The text view is ended here (end_view), on
// the main thread, only where the main thread holds no call into its
// library (see StopHeld); this is what ncurses' own handler does, and the
// redraw is left to the main flow.
void on_stop(int) {
  const int saved_errno = errno;
  TerminalSignalState& state = terminal_signals;
  if (!pthread_equal(pthread_self(), state.main_thread)) {
    // Another thread (the window's) took it: let the main thread act, as
    // soon as it does not hold the signal off.
    pthread_kill(state.main_thread, SIGTSTP);
    errno = saved_errno;
    return;
  }
  // Under a wrapper (make, a script) the shell sees the wrapper stop first
  // and takes the terminal back while this handler still restores it: the
  // writes would then stop the process by SIGTTOU halfway, and a later fg,
  // which continues only the wrapper's job as the shell knows it, would
  // find it still stopped here. Held off, they go through.
  const sigset_t before_writes = block_on_this_thread({SIGTTOU});
  termios current{};
  const bool have_modes = state.fd >= 0 && tcgetattr(state.fd, &current) == 0;
  if (state.view_on_screen) {
    if (state.end_view != nullptr) state.end_view();
    state.view_on_screen = 0;
    state.stopped_in_view = 1;
  }
  if (const char* off = state.picture_off; off != nullptr && state.fd >= 0) {
    // First, so that the picture's thread writes no more.
    state.picture_stopped = 1;
    // Nothing to tell if it fails: the shell's screen is then left as is.
    [[maybe_unused]] const ssize_t written = write(state.fd, off, state.picture_off_length);
  }
  // A failure here leaves the program's modes to the shell; a handler has
  // no one to tell, and the shell resets them at its next prompt.
  if (have_modes) tcsetattr(state.fd, TCSADRAIN, &state.original);
  restore_thread_mask(before_writes);

  // Stop as the default action would.
  raise_by_default_action(SIGTSTP);
  // Continued.
  block_on_this_thread({SIGTSTP});
  install_stop_handler();

  // Our modes again only when continued in the foreground (fg): after bg the
  // terminal is the shell's, and the next redraw stops the process by
  // SIGTTOU as it should. Should this fail, keys are echoed until the view
  // is entered again, which sets the modes anew.
  if (have_modes && tcgetpgrp(state.fd) == getpgrp()) tcsetattr(state.fd, TCSADRAIN, &current);
  errno = saved_errno;
}

void on_resize(int) { terminal_signals.resized = 1; }

// Refused only for a bad signal number; Ctrl-Z would then stop the process
// with the terminal in our modes, as any program without a handler does.
void install_stop_handler() { set_signal_action(SIGTSTP, on_stop, SA_RESTART); }

}  // namespace

void take_terminal_signals(int fd, const termios& original, void (*end_view)()) {
  TerminalSignalState& state = terminal_signals;
  state.fd = fd;
  state.original = original;
  state.end_view = end_view;
  state.main_thread = pthread_self();
  // A stop the caller chose to ignore stays ignored.
  state.previous_stop = current_signal_action(SIGTSTP);
  if (state.previous_stop.sa_handler != SIG_IGN) {
    install_stop_handler();
    state.stop_handler_installed = true;
  }
  // Without it a resize is only seen at the next show; nothing to tell.
  set_signal_action(SIGWINCH, on_resize, SA_RESTART, {}, &state.previous_resize);
}

void give_back_terminal_signals() {
  TerminalSignalState& state = terminal_signals;
  // The actions found before: the system took them once, so it takes them
  // again.
  if (state.stop_handler_installed) sigaction(SIGTSTP, &state.previous_stop, nullptr);
  sigaction(SIGWINCH, &state.previous_resize, nullptr);
  state = TerminalSignalState{};
}

void set_leave_view_sequence(const char* sequence) {
  TerminalSignalState& state = terminal_signals;
  state.leave_view_length = 0;
  const std::size_t length = std::strlen(sequence);
  if (length >= sizeof state.leave_view_sequence) return;
  std::memcpy(state.leave_view_sequence, sequence, length);
  state.leave_view_length = static_cast<std::sig_atomic_t>(length);
}

void restore_terminal_from_handler() {
  const TerminalSignalState& state = terminal_signals;
  if (state.fd < 0) return;
  if (const char* off = state.picture_off; off != nullptr) {
    [[maybe_unused]] const ssize_t written = write(state.fd, off, state.picture_off_length);
  }
  if (state.view_on_screen && state.leave_view_length > 0) {
    // The process dies next: a short write has no one to retry it.
    [[maybe_unused]] const ssize_t written =
        write(state.fd, state.leave_view_sequence, static_cast<std::size_t>(state.leave_view_length));
  }
  tcsetattr(state.fd, TCSANOW, &state.original);
}

int terminal_signals_descriptor() { return terminal_signals.fd; }

bool stop_or_resize_noted() { return terminal_signals.resized != 0 || terminal_signals.stopped_in_view != 0; }

StopHeld::StopHeld() : previous_(block_on_this_thread({SIGTSTP})) {}
StopHeld::~StopHeld() { restore_thread_mask(previous_); }

}  // namespace gyro
