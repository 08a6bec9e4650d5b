#pragma once
// The controlling terminal through ncurses.
#include <memory>

#include "services/backends.h"

namespace gyro {

// The controlling terminal; unavailable when the process has none.
std::unique_ptr<Terminal> make_curses_terminal();

}  // namespace gyro
