#include "backends/terminal/terminal_modes.h"

namespace gyro {

TerminalModes::TerminalModes(const termios& original) : key_mode_(original) {
  // Like curses' cbreak, noecho and nonl: keys one at a time and unechoed,
  // Enter as the CR it sends, Ctrl-C still a signal. Output is untouched, so
  // that text written to standard output while the view is left looks as
  // the shell's does.
  key_mode_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
  key_mode_.c_lflag |= ISIG;
  key_mode_.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  key_mode_.c_cc[VMIN] = 1;
  key_mode_.c_cc[VTIME] = 0;
}

void TerminalModes::use_key_mode(int fd, bool view_on_screen) {
  if (key_mode_on_ || view_on_screen) return;
  // Refused, keys would come a line at a time and echoed: tried again at
  // the next use rather than taken as set.
  key_mode_on_ = tcsetattr(fd, TCSADRAIN, &key_mode_) == 0;
}

void TerminalModes::restore(int fd, const termios& original) {
  // Refused only when the terminal is gone (a hang-up), and then no one is
  // left to meet its modes.
  tcsetattr(fd, TCSADRAIN, &original);
  key_mode_on_ = false;
}

}  // namespace gyro
