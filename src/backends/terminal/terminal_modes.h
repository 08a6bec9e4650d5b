#pragma once
// The terminal's modes (termios): the key mode the program reads keys in,
// set on first use and again after anyone else changed them, and the modes
// the terminal was found in, given back at the end.
#include <termios.h>

namespace gyro {

class TerminalModes {
 public:
  // The key mode, from the modes the terminal was found in.
  explicit TerminalModes(const termios& original);

  // The key mode on fd, unless it is set already or the text view is on the
  // screen (ncurses' own modes are, then).
  void use_key_mode(int fd, bool view_on_screen);
  // ncurses or a stop set others: ours again at the next use.
  void forget() { key_mode_on_ = false; }
  void restore(int fd, const termios& original);

 private:
  termios key_mode_{};
  // Our key mode is set (not ncurses' own, not the original).
  bool key_mode_on_ = false;
};

}  // namespace gyro
