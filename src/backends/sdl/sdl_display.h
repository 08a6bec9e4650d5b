#pragma once
// The window: an SDL window on a real video driver.
#include <memory>

#include "services/backends.h"

namespace gyro {

// A window when a real video driver can open one; open() fails otherwise.
std::unique_ptr<Display> make_sdl_display();

}  // namespace gyro
