#pragma once
// The drawing shown live, in the program's window (--window) or in the
// terminal (--terminal): opened, paced as the program paces it, and held
// once drawn until Esc.
#include <memory>
#include <optional>
#include <string>

#include "services/backends.h"
#include "replay/messages.h"
#include "replay/drawing/render_backends.h"
#include "replay/tool.h"

namespace gyro::replay {

// The window as the tool hands it on, telling a window closed by the user
// (or gone with its display) from an Esc key: a close request waits in the
// keyboard with no key behind it.
class WatchedWindow final : public Display {
 public:
  explicit WatchedWindow(std::unique_ptr<Display> window) : window_(std::move(window)) {}
  std::optional<std::string> open() override { return window_->open(); }
  void present(const Surface& surface) override { window_->present(surface); }
  void pump_events(Keyboard& keyboard) override;
  void wait_events(Keyboard& keyboard, int timeout_ms) override;
  void close() override { window_->close(); }
  bool lost() const override { return window_->lost(); }
  std::string trouble() const override { return window_->trouble(); }
  bool closed() const { return closed_; }

 private:
  void note(const Keyboard& keyboard);
  std::unique_ptr<Display> window_;
  bool closed_ = false;
};

// The window (or the terminal's picture) with a real clock, paced as the
// program paces it, at the tempo asked for; s in its still picture saves.
std::unique_ptr<RenderBackends> live_backends(const Environment& environment, const Options& options);

// Starts the installed display; false, once told why, when it cannot be had.
bool open_window(const Messages& messages, bool in_terminal);

// The picture, once drawn, stays in the window until Esc or until the
// window is closed.
void hold_until_esc();

}  // namespace gyro::replay
