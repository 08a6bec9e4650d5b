/*
 * Builds the in-memory backends a drawing runs on, and ties their installation behind the services
 * to the lifetime of an Installed object: its constructor installs them, its destructor releases
 * them.
 */
#include "replay/drawing/render_backends.h"

#include "services/installed_backends.h"
#include "replay/drawing/live_view.h"  // the window, complete for its destructor

namespace gyro::replay {

RenderBackends::RenderBackends() = default;
RenderBackends::~RenderBackends() = default;

std::unique_ptr<RenderBackends> headless_backends() {
  auto run = std::make_unique<RenderBackends>();
  run->backends = run->headless.backends(polls_per_look_in_real_use);
  return run;
}

Installed::Installed(const Backends& backends) { install_backends(backends); }

Installed::~Installed() { release_backends(); }

}  // namespace gyro::replay
