#pragma once
// The controlling terminal through ncurses.
#include <memory>

#include "services/backends.h"

namespace gyro {

class TerminalSignals;

// The controlling terminal, whose stop and resize handlers leave their notes
// in `signals`; unavailable when the process has none.
std::unique_ptr<Terminal> make_curses_terminal(TerminalSignals& signals);

}  // namespace gyro
