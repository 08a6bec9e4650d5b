#pragma once
// The window: an SDL window on a real video driver.
#include <functional>
#include <memory>

#include "backends/sdl/still_picture_sleep.h"
#include "services/backends.h"
#include "services/keys.h"

namespace gyro {

// What the window is handed by the program's entry.
struct WindowLinks {
  // For the window's title; empty: the title never counts.
  std::function<PassCount()> passes;
  // The terminal that the still picture also wakes for.
  TerminalWakeups terminal;
};

// A window when a real video driver can open one; open() fails otherwise.
std::unique_ptr<Display> make_sdl_display(WindowLinks links);

}  // namespace gyro
