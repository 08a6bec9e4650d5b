/*
 * Assembles a live run, opens its display and holds the finished picture. live_backends() wraps
 * the chosen display in a WatchedWindow, so that pumping or waiting for events also passes through
 * note(). open_window() starts the graphics and reports a failure; hold_until_esc() reads keys
 * until Esc.
 */
#include "replay/drawing/live_view.h"

#include "models/keys/keyboard_buffer.h"
#include "services/graphics.h"
#include "services/keys.h"

namespace gyro::replay {

void WatchedWindow::pump_events(Keyboard& keyboard) {
  window_->pump_events(keyboard);
  note(keyboard);
}

void WatchedWindow::wait_events(Keyboard& keyboard, int timeout_ms) {
  window_->wait_events(keyboard, timeout_ms);
  note(keyboard);
}

void WatchedWindow::note(const Keyboard& keyboard) {
  // Stays set once seen, since a later call may find the request already taken from the keyboard.
  closed_ = closed_ || (keyboard.waiting() && keyboard.size() == 0);
}

std::unique_ptr<RenderBackends> live_backends(const Environment& environment, const Options& options) {
  auto run = std::make_unique<RenderBackends>();
  run->window = std::make_unique<WatchedWindow>(options.terminal ? environment.make_terminal_display()
                                                                 : environment.make_window());
  run->clock = environment.make_clock();
  run->backends = backends_for_real_use(*run->window, run->headless.terminal, run->headless.streams, *run->clock);
  run->backends.tempo = options.tempo;
  if (environment.make_picture_files) run->picture_files = environment.make_picture_files();
  // Borrowed: run keeps ownership, so the pointer is good only as long as run lives.
  run->backends.picture_files = run->picture_files.get();
  return run;
}

bool open_window(const Messages& messages, bool in_terminal) {
  i16 driver = 0;
  i16 mode = 0;
  initgraph(&driver, &mode, "");
  const i16 code = graphresult();
  if (code == graphics_error::ok) return true;
  const std::string& reason = display_failure();
  // The display's reason follows the graphics error only when there is one, so no bare colon is
  // left at the end.
  messages.say(std::string{in_terminal ? "cannot show the picture in the terminal: " : "cannot open the window: "} +
               grapherrormsg(code) + (reason.empty() ? "" : ": " + reason));
  return false;
}

void hold_until_esc() {
  while (as_unsigned(KeyEvent()) != ESC) {
  }
}

}  // namespace gyro::replay
