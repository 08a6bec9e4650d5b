#pragma once
// The backends one line is drawn on, kept together for as long as its
// drawing runs, and installed behind the services only meanwhile.
#include <memory>

#include "services/backends.h"
#include "backends/memory/headless.h"

namespace gyro::replay {

class WatchedWindow;

struct RenderBackends {
  RenderBackends();
  ~RenderBackends();
  RenderBackends(const RenderBackends&) = delete;
  RenderBackends& operator=(const RenderBackends&) = delete;

  HeadlessBackends headless;
  // With --window or --terminal only.
  std::unique_ptr<WatchedWindow> window;
  std::unique_ptr<Clock> clock;
  // Where s in the still picture saves it.
  std::unique_ptr<PictureFiles> picture_files;
  Backends backends;
};

// Nobody watches: the drawing runs as fast as it can.
std::unique_ptr<RenderBackends> headless_backends();

// Installed for one drawing; released (window closed) whatever its ending.
class Installed {
 public:
  explicit Installed(const Backends& backends);
  ~Installed();
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;
};

}  // namespace gyro::replay
