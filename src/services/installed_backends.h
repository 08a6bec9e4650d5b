#pragma once
// Which backends stand behind the services during a run.
#include "services/backends.h"

namespace gyro {

// Before a run: installs them and resets every service's state (the text
// screen, the keyboard and its pacing, standard input's buffer, the
// generator).
void install_backends(const Backends& backends);
const Backends& installed_backends();
// After a run, whatever its ending: the display closed, the terminal restored.
void release_backends();

}  // namespace gyro
