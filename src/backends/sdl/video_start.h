#pragma once
// SDL's video, started on a driver that shows a window, with the hints the
// window wants.
#include <optional>
#include <string>

namespace gyro {

// Nothing when it started; else why not, in a few words for the user, with
// nothing left started.
std::optional<std::string> start_video();
// SDL itself too, once nothing else of it is in use.
void stop_video();

// The environment variable's value; nothing when it is not set.
std::optional<std::string> environment_value(const char* name);

}  // namespace gyro
