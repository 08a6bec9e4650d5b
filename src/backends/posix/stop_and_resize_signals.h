#pragma once
// The terminal's own signals: Ctrl-Z (SIGTSTP), which must give the terminal
// back as it was found while the process is stopped, and a resize
// (SIGWINCH); and what a signal that kills the process must put right first.
// Their handlers only leave notes, or act where the main thread holds no
// ncurses call (StopHeld); the terminal backend catches up on the notes in
// its main flow.
//
// What they share is one TerminalSignals, made by the program's entry and
// handed to all that share the terminal: the text view, the picture in the
// terminal, the window's sleep. A handler is given no arguments: it finds
// the one that lives.
#include <pthread.h>
#include <signal.h>
#include <termios.h>

#include <csignal>
#include <cstddef>
#include <string_view>

#include "backends/posix/write_all.h"

namespace gyro {

// What the handlers need of the picture while it is in the terminal: its
// own descriptor (non-blocking), the bytes that take it off again, and the
// gate its writer passes for each write.
struct ShownPicture {
  int fd = -1;
  std::string_view off;
  WriteGate* writes = nullptr;
};

class TerminalSignals {
 public:
  TerminalSignals();
  ~TerminalSignals();
  TerminalSignals(const TerminalSignals&) = delete;
  TerminalSignals& operator=(const TerminalSignals&) = delete;

  // For the terminal on fd, found in the modes `original`, whose text view
  // end_view ends: the two handlers installed, from the main thread with
  // Ctrl-Z held off. Before ncurses starts, so that it leaves these two
  // signals to us.
  void take(int fd, const termios& original, void (*end_view)());
  // The handlers found before, and the notes cleared; Ctrl-Z held off.
  void give_back();
  // The terminal taken, or -1.
  int fd() const { return fd_; }
  const termios& original_modes() const { return original_; }
  // The sequence that leaves the view, as the terminal's description has it;
  // cut to nothing when it would not fit. Ctrl-Z held off.
  void set_leave_view_sequence(const char* sequence);

  // The notes: changed by the handlers, or by the main thread with Ctrl-Z
  // held off.
  // The text view is on the screen (ncurses started and not ended).
  volatile std::sig_atomic_t view_on_screen = 0;
  // A stop ended the view; it is to be shown again.
  volatile std::sig_atomic_t stopped_in_view = 0;
  volatile std::sig_atomic_t resized = 0;
  // A stop took the picture off; the main thread has it shown anew.
  volatile std::sig_atomic_t picture_stopped = 0;

  // The picture was given back, which only the program's end does: the text
  // view is not entered again. It would only flash up, cleared, for a
  // moment; and ncurses would wait for a terminal that stopped reading, with
  // no way to bound it. Set and read by the main thread.
  bool picture_given_back = false;

  // For a wait that must wake for the notes (the window's sleep): a stop or
  // a resize not yet caught up on.
  bool notes_waiting() const { return resized != 0 || stopped_in_view != 0; }

  // While the picture is up: the stop handler and a dying signal's close its
  // gate, wait for a write under way, and only then write its `off`, so that
  // nothing of it follows. `picture` lives until picture_gone.
  void show_picture(const ShownPicture* picture) { picture_ = picture; }
  void picture_gone() { picture_ = nullptr; }

 private:
  friend struct TerminalSignalHandlers;

  int fd_ = -1;
  termios original_{};
  pthread_t main_thread_{};
  bool stop_handler_installed_ = false;
  // Ends the text view from the stop handler (ncurses' endwin).
  void (*end_view_)() = nullptr;
  struct sigaction previous_stop_ {};
  struct sigaction previous_resize_ {};
  // What leaves the text view for the shell's screen (attributes, cursor,
  // alternate screen), built while ncurses is started, for a handler that
  // cannot call ncurses.
  char leave_view_sequence_[256] = {};
  volatile std::sig_atomic_t leave_view_length_ = 0;
  const ShownPicture* volatile picture_ = nullptr;
};

// For a handler of a signal that kills the process: the picture's writes
// stopped and the picture taken off, the view left and the modes as found,
// with the state as it stands. Async-signal-safe.
void restore_terminal_from_handler();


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
