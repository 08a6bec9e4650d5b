#pragma once
// The still picture's sleep: until the X connection, the presenter, the
// terminal or an ending signal has something, with ppoll. (SDL's own wait
// pumps first every time, and cannot wait on the terminal.)
#include <functional>
#include <utility>

namespace gyro {

// The terminal the keys are typed on as well, whose input and signals wake
// the still picture too, as the program's entry hands it in.
struct TerminalWakeups {
  // Its descriptor; -1 while there is none.
  std::function<int()> descriptor;
  // Whether its signals left a note (a stop, a resize) that the caller has
  // to see before anything sleeps.
  std::function<bool()> noted;
};

// What ended a sleep.
struct Wake {
  bool display = false;  // the X server or the presenter has something
  bool display_hung_up = false;
  bool terminal = false;
};

class StillPictureSleep {
 public:
  explicit StillPictureSleep(TerminalWakeups terminal) : terminal_(std::move(terminal)) {}

  // Sleeps on x_fd and presenter_fd (each -1 for none), the terminal and
  // the ending signals, for timeout_ms (negative: no limit).
  Wake sleep(int x_fd, int presenter_fd, int timeout_ms);

 private:
  int terminal_descriptor() const;
  bool terminal_noted() const;

  TerminalWakeups terminal_;
  bool terminal_hung_up_ = false;
};

}  // namespace gyro
