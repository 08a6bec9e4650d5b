// The window as a Display: the window and its renderer, the picture's
// texture, what goes to the X server past SDL, the presenter's thread and
// the still picture's sleep, put together in the order the calls come.
#include "backends/sdl/sdl_display.h"

#include <SDL_events.h>
#include <SDL_timer.h>
#include <SDL_video.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "backends/posix/signal_watchdog.h"
#include "backends/sdl/picture_texture.h"
#include "backends/sdl/presenter_thread.h"
#include "backends/sdl/video_start.h"
#include "backends/sdl/window_and_renderer.h"
#include "backends/sdl/window_events.h"
#include "backends/sdl/window_title.h"
#include "backends/sdl/x_connection.h"
#include "models/keys/keyboard_buffer.h"
#include "models/surface.h"
#include "services/signals.h"

namespace gyro {
namespace {

constexpr Uint64 min_pump_interval_ms = 2;
constexpr Uint64 safety_pump_ms = 100;
// After drawing or anything that woke it, the still picture wakes at its
// usual pace for this long before it sleeps without limit: the terminal
// may hold a lone ESC byte, which becomes the Esc key only after a pause.
constexpr Uint64 settle_ms = 200;

class SdlDisplay final : public Display {
 public:
  explicit SdlDisplay(WindowLinks links) : title_(std::move(links.passes)), sleep_(std::move(links.terminal)) {}
  ~SdlDisplay() override { close(); }
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  std::optional<std::string> open() override {
    if (window_.window() != nullptr) return std::nullopt;
    const InsideDisplay inside;
    if (x_server_lost()) return "the display went away";
    picture_.clear_trouble();
    if (const std::optional<std::string> no_video = start_video()) return no_video;
    video_ = true;
    if (!window_.create()) return opening_failed(window_.failure());
    if (!picture_.make(window_.window(), window_.renderer()) || !picture_.upload()) {
      return opening_failed(picture_.failure());
    }
    take_key_presses_only();
    x_.find(window_.window());
    window_.show();
    redraw();
    // An ending signal that came while the window opened: drawing has not
    // begun, so the run ends here, with no summary line.
    if (pending_signal() != 0) {
      if (signal_watchdog_running()) wait_for_the_watchdog();
      close();
      return "interrupted while the window opened";
    }
    if (picture_.software()) presenter_.start(x_);
    return std::nullopt;
  }

  // With a presenter, the picture is the presenter's: the main thread asks
  // the window alone, which only it changes.
  void present(const Surface& surface) override {
    if (window_.window() == nullptr || x_.check_lost()) return;
    settled_after_ms_ = SDL_GetTicks64() + settle_ms;
    if (!presenter_.running()) {
      if (!picture_.made()) return;
      const InsideDisplay inside;
      picture_.take(surface);
      if (!picture_.upload()) picture_.note_trouble();
      redraw();
      return;
    }
    // This frame's pump, while the presenter is most likely idle: Esc is
    // seen within a frame and the gathering of keys just after only takes
    // what is queued.
    pump_if_free(SDL_GetTicks64());
    presenter_.hand_over(surface);
  }

  // A pump costs a dozen system calls on X, and the still picture pumps and
  // waits every few milliseconds. Right after a wait that found the window
  // quiet there is nothing new, so a pump then only takes what is queued.
  void pump_events(Keyboard& keyboard) override {
    const Uint64 now = SDL_GetTicks64();
    if (x_touched_ || now - quiet_since_ms_ >= min_pump_interval_ms) pump_if_free(now);
    update_title(now);
    take_queued(keyboard);
  }

  // The still picture sleeps until the X server, the terminal, the
  // presenter or a signal has something: on X it wakes only for events.
  // Xlib may hold events already read after anything else talked to the
  // server, and SDL defers some work to later pumps, hence the pump before
  // sleeping.
  void wait_events(Keyboard& keyboard, int timeout_ms) override {
    if (x_server_lost()) {
      keyboard.request_close();
      return;
    }
    Uint64 now = SDL_GetTicks64();
    update_title(now);
    if (x_.descriptor() < 0 || x_touched_ || now - last_pump_ms_ >= safety_pump_ms) pump_waiting(now);
    // SDL itself may read events off the connection after its pump's loop:
    // those would never wake the sleep below.
    if (x_.events_read_in()) pump_waiting(now);
    if (!x_server_lost() && SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) == SDL_FALSE && !x_.events_read_in()) {
      // Without the X connection, window events can only be seen by pumping.
      const bool on_x = x_.descriptor() >= 0;
      const bool blocking = on_x && now >= settled_after_ms_;
      const Wake wake = sleep_.sleep(x_.descriptor(), presenter_.wake_descriptor(), blocking ? -1 : timeout_ms);
      now = SDL_GetTicks64();
      if (wake.display || wake.terminal) settled_after_ms_ = now + settle_ms;
      if (wake.display_hung_up) {
        x_.lose();
      } else if (wake.display || !on_x) {
        pump_waiting(now);
      } else if (!wake.terminal) {
        quiet_since_ms_ = now;
      }  // a signal: the caller looks at it
    }
    take_queued(keyboard);
  }

  bool lost() const override { return x_server_lost(); }
  std::string trouble() const override { return picture_.trouble(); }

  void close() override {
    const InsideDisplay inside;
    presenter_.stop();
    // Freeing SDL's objects would talk to a server that went away.
    if (x_server_lost()) {
      picture_.forget();
      window_.forget();
      video_ = false;
    }
    picture_.destroy();
    window_.destroy();
    needs_ = {};
    x_.forget();
    title_.forget();
    if (video_) {
      stop_video();
      video_ = false;
    }
  }

 private:
  // Nothing left open, and why.
  std::string opening_failed(const std::string& failure) {
    close();
    return failure.empty() ? "the window could not be made" : failure;
  }

  void redraw() {
    x_touched_ = true;
    picture_.redraw();
  }

  // Holds the lock that keeps the two threads' SDL calls apart.
  void pump(Uint64 now) {
    if (x_.check_lost()) return;
    const InsideDisplay inside;
    x_.drop_flooding_keys();
    SDL_PumpEvents();
    x_touched_ = false;
    last_pump_ms_ = quiet_since_ms_ = now;
  }
  // While drawing, a presenter at work is not waited for: the pump is
  // tried again at the next look.
  void pump_if_free(Uint64 now) {
    const std::unique_lock lock(sdl_calls_, std::try_to_lock);
    if (lock.owns_lock()) pump(now);
  }
  void pump_waiting(Uint64 now) {
    // A presenter held for good by a lost server keeps the lock.
    if (x_.check_lost()) return;
    const InsideDisplay inside;  // the presenter may be stuck on the server
    const std::lock_guard lock(sdl_calls_);
    pump(now);
  }

  void update_title(Uint64 now) {
    if (window_.window() == nullptr || x_server_lost()) return;
    std::optional<TitleChange> change = title_.due(now);
    if (!change) return;
    const std::unique_lock lock(sdl_calls_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    const InsideDisplay inside;
    if (!x_.set_title(change->text)) SDL_SetWindowTitle(window_.window(), change->text.c_str());
    title_.shown(std::move(*change), now);
    x_touched_ = true;
  }

  void take_queued(Keyboard& keyboard) {
    if (x_server_lost()) {
      keyboard.request_close();
      return;
    }
    take_window_events(keyboard, needs_);
    show_again_if_needed();
  }

  // The still picture is shown again after the window was uncovered or
  // resized; after a lost device, from the kept copy of its colour numbers.
  void show_again_if_needed() {
    if (window_.window() == nullptr) return;
    if (presenter_.running()) {
      if (!needs_.device_reset && !needs_.redraw) return;
      presenter_.ask(needs_.device_reset, needs_.redraw);
      needs_ = {};
      return;
    }
    if (!picture_.made()) return;
    const InsideDisplay inside;
    if (needs_.device_reset) {
      needs_.device_reset = false;
      if (!picture_.reset()) return;
      needs_.redraw = true;
    }
    if (!needs_.redraw) return;
    needs_.redraw = false;
    if (picture_.fit()) {
      redraw();
    } else {
      picture_.note_trouble();
    }
  }

  WindowAndRenderer window_;
  PictureTexture picture_;
  XConnection x_;
  WindowTitle title_;
  StillPictureSleep sleep_;
  PictureNeeds needs_;
  bool video_ = false;
  Uint64 settled_after_ms_ = 0;
  Uint64 last_pump_ms_ = 0;
  Uint64 quiet_since_ms_ = 0;
  // SDL talked to the server since the last pump (on either thread).
  std::atomic<bool> x_touched_ = false;
  std::mutex sdl_calls_;  // around every SDL call while the presenter runs
  PresenterThread presenter_{picture_, sdl_calls_, x_touched_};
};

}  // namespace

std::unique_ptr<Display> make_sdl_display(WindowLinks links) { return std::make_unique<SdlDisplay>(std::move(links)); }

}  // namespace gyro
