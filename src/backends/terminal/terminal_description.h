#pragma once
// What the terminal's description (terminfo) says: which type to draw the
// text view by, and the bytes that leave the view.
#include <string>

namespace gyro {

// How to draw on the terminal: the type to describe it by (empty: TERM's
// own), or plain text when no description known here can move its cursor;
// and what the user should hear of it (TERM unset or unknown), if anything.
struct TerminalChoice {
  std::string type;
  bool plain = false;
  std::string note;
};
TerminalChoice choose_terminal_type(int fd);

// What endwin sends to leave the view: attributes off, the cursor as
// normal, the shell's screen back. Once ncurses is started.
std::string leave_view_sequence();

}  // namespace gyro
