#pragma once
// The window: an SDL window on a real video driver.
#include <memory>

#include "services/backends.h"

namespace gyro {

class TerminalSignals;

// A window when a real video driver can open one; open() fails otherwise.
// terminal: the stop and resize state of the terminal whose keys the still
// picture's sleep wakes for too; none: no terminal.
std::unique_ptr<Display> make_sdl_display(const TerminalSignals* terminal);

}  // namespace gyro
