/*
 * Starts SDL's video subsystem and shuts it down again. Hints go in first, then a driver list
 * worked out from SDL's built-in drivers and a snapshot of the environment; only then is video
 * initialised, since SDL reads these settings as it starts. A driver that shows no window counts
 * as a failure.
 */
#include "backends/sdl/video_start.h"

#include <cstdlib>
#include <vector>

#include <SDL.h>

#include "models/display/video_choice.h"

namespace gyro {
namespace {

VideoEnvironment video_environment() {
  VideoEnvironment environment;
  environment.sdl_videodriver = environment_value("SDL_VIDEODRIVER");
  environment.wayland_socket = environment_value("WAYLAND_SOCKET");
  environment.wayland_display = environment_value("WAYLAND_DISPLAY");
  environment.xdg_runtime_dir = environment_value("XDG_RUNTIME_DIR");
  environment.display = environment_value("DISPLAY");
  return environment;
}

std::vector<std::string> available_video_drivers() {
  std::vector<std::string> drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
    // A null name is skipped, since building a string from null is undefined.
    if (const char* name = SDL_GetVideoDriver(i)) drivers.emplace_back(name);
  }
  return drivers;
}

void choose_video_drivers(const VideoEnvironment& environment) {
  if (const auto drivers = video_drivers_to_try(available_video_drivers(), environment)) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers->c_str());
  }
}

// SDL_SetHint uses normal priority, so an environment variable of the same name wins over these
// values.
void set_window_hints() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program handles them
  // A pattern left drawing for hours should not keep the screen awake.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Should the software renderer draw, plain shared-memory images: without
  // this SDL would put its framebuffer through OpenGL again.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

}  // namespace

std::optional<std::string> environment_value(const char* name) {
  const char* value = std::getenv(name);
  // Unset gives nothing, while set but empty gives an empty string.
  if (value == nullptr) return std::nullopt;
  return std::string{value};
}

std::optional<std::string> start_video() {
  set_window_hints();
  const VideoEnvironment environment = video_environment();
  choose_video_drivers(environment);
  // The reason is built from the same snapshot that chose the drivers.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return no_video_reason(environment, SDL_GetError());
  const char* driver = SDL_GetCurrentVideoDriver();
  // Initialisation can succeed on a driver without a visible window, so it is undone here before
  // reporting.
  if (driver == nullptr || is_invisible_driver(driver)) {
    stop_video();
    return std::string{"no video driver that shows a window (SDL has "} + (driver ? driver : "none") + ")";
  }
  return std::nullopt;
}

void stop_video() {
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // Other subsystems still running keep SDL up.
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace gyro
