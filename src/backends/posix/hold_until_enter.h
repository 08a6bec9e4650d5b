#pragma once
// --hold: keeps a terminal opened for the program (a desktop entry's) on
// screen until the user has read the last lines.
#include <string_view>

namespace gyro {

// Writes the prompt on the controlling terminal and waits there for Enter;
// returns early at the terminal's end or on a signal (found in
// pending_signal()). Nothing when there is no controlling terminal. Keys
// typed before the prompt do not count.
void hold_until_enter(std::string_view prompt);

}  // namespace gyro
