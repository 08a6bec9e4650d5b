#pragma once
// The terminal's own signals: Ctrl-Z (SIGTSTP), which must give the terminal
// back as it was found while the process is stopped, and a resize
// (SIGWINCH). Their handlers only leave notes here, or act where the main
// thread holds no ncurses call (StopHeld); the terminal backend catches up
// on the notes in its main flow.
#include <pthread.h>
#include <signal.h>
#include <termios.h>

#include <csignal>
#include <cstddef>

namespace gyro {

// What the two handlers need and leave, set before they are installed or
// changed only while Ctrl-Z is held off (StopHeld).
struct TerminalSignalState {
  int fd = -1;
  termios original{};
  pthread_t main_thread{};
  bool stop_handler_installed = false;
  // The text view is on the screen (ncurses started and not ended).
  volatile std::sig_atomic_t view_on_screen = 0;
  // A stop ended the view; it is to be shown again.
  volatile std::sig_atomic_t stopped_in_view = 0;
  volatile std::sig_atomic_t resized = 0;
  // Ends the text view from the stop handler (ncurses' endwin).
  void (*end_view)() = nullptr;
  // While the picture is shown in the terminal: the bytes that take it off
  // again, written by the stop handler, which notes the stop first: the
  // picture's thread then writes nothing until the main thread, continued,
  // has it shown anew.
  const char* volatile picture_off = nullptr;
  volatile std::size_t picture_off_length = 0;
  volatile std::sig_atomic_t picture_stopped = 0;
  struct sigaction previous_stop {};
  struct sigaction previous_resize {};
  // What leaves the text view for the shell's screen (attributes, cursor,
  // alternate screen), built while ncurses is started, for a handler that
  // cannot call ncurses.
  char leave_view_sequence[256] = {};
  volatile std::sig_atomic_t leave_view_length = 0;
};
extern TerminalSignalState terminal_signals;

// For the terminal on fd, found in the modes original, whose text view
// end_view ends, from the main thread with Ctrl-Z held off. Installed before
// ncurses starts, so that it leaves these two signals to us.
void take_terminal_signals(int fd, const termios& original, void (*end_view)());
// The handlers found before, and the state cleared; Ctrl-Z held off.
void give_back_terminal_signals();

// The sequence that leaves the view, as the terminal's description has it;
// cut to nothing when it would not fit. Ctrl-Z held off.
void set_leave_view_sequence(const char* sequence);
// For a handler of a signal that kills the process: the picture taken off,
// the view left and the modes as found, with the state as it stands.
// Async-signal-safe.
void restore_terminal_from_handler();

// For a wait elsewhere that must wake for the terminal too (the window's
// still picture): the terminal's descriptor, -1 while its signals are not
// taken; and whether a stop or a resize left a note not yet caught up on,
// to be read with both signals held off.
int terminal_signals_descriptor();
bool stop_or_resize_noted();

// Holds Ctrl-Z off on this thread while the terminal's state changes, so that
// the stop handler never meets ncurses or our modes half changed.
class StopHeld {
 public:
  StopHeld();
  ~StopHeld();
  StopHeld(const StopHeld&) = delete;
  StopHeld& operator=(const StopHeld&) = delete;
  // The mask from before, for waits that must let Ctrl-Z in.
  const sigset_t& previous() const { return previous_; }

 private:
  sigset_t previous_;
};

}  // namespace gyro
