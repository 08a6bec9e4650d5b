/*
 * Holds the backends the services use during a run. install_backends copies the pointers, not what
 * they point to, so the backends must outlive release_backends.
 */
#include "services/installed_backends.h"

#include <string>

#include "services/graphics.h"
#include "services/service_state.h"
#include "services/standard_io.h"

namespace gyro {
namespace {
Backends backends;
}  // namespace

void install_backends(const Backends& installed) {
  // Must come before the resets: reset_keys reads the starting tempo from here.
  backends = installed;
  service_state::reset_text_console();
  service_state::reset_keys();
  service_state::reset_standard_input();
  service_state::reset_run_time();
  service_state::reset_picture_files();
}

const Backends& installed_backends() { return backends; }

void release_backends() {
  closegraph();
  if (backends.display != nullptr && backends.display->lost()) write_error_line(display_lost_message);
  if (backends.display != nullptr) {
    const std::string trouble = backends.display->trouble();
    if (!trouble.empty()) write_error_line((window_trouble_prefix + trouble).c_str());
  }
  // Unlike display, streams and terminal are used unchecked and must be set.
  backends.streams->flush();
  backends.terminal->restore();
}

}  // namespace gyro
