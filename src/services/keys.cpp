#include "services/keys.h"

#include <optional>

#include "services/graphics.h"
#include "services/installed_backends.h"
#include "models/look_pacing.h"
#include "services/run_time.h"
#include "services/service_state.h"
#include "services/signals.h"

namespace gyro {

namespace keys_detail {
unsigned polls_until_slow_path = 1;
}  // namespace keys_detail

namespace {

Keyboard keyboard_buffer;
// Polls left before the next look, counted on the slow path, which the fast
// path reaches every slow_path_stride polls: every poll while keys wait.
unsigned polls_until_look = 1;
unsigned slow_path_stride = 1;
Pacing pacing;
// Polls up to the start of the current stride; the stride's own so far are
// slow_path_stride - polls_until_slow_path.
std::uint64_t polls_counted = 0;
PassCount stop;  // the count once drawing stopped

std::uint64_t polls_so_far() { return polls_counted + (slow_path_stride - keys_detail::polls_until_slow_path); }

bool any_keyboard() { return installed_backends().terminal->available() || graphics_open(); }

// Moves what the terminal and the window have into the keyboard buffer.
void gather_keys() {
  if (pending_signal() != 0) keyboard_buffer.request_close();
  installed_backends().terminal->poll_keys(keyboard_buffer);
  if (graphics_open()) installed_backends().display->pump_events(keyboard_buffer);
}

// Waits a little for a key without using the processor.
void idle(int timeout_ms) {
  const Backends& backends = installed_backends();
  if (graphics_open()) {
    // The terminal's keys are gathered by the next look.
    backends.display->wait_events(keyboard_buffer, timeout_ms);
  } else if (const std::optional<u16> key = backends.terminal->next_key(timeout_ms)) {
    keyboard_buffer.push(*key);
  }
  if (pending_signal() != 0) keyboard_buffer.request_close();
}

// Every polls_per_look polls.
void look() {
  const Backends& backends = installed_backends();
  polls_until_look = backends.polls_per_look;
  const bool drawn = graphics_surface().take_drawn();
  const LookDecision decision =
      decide_look(pacing, drawn, graphics_open(), backends.clock->milliseconds(), backends.frame_ms);
  pacing = decision.pacing;
  if (decision.present) backends.display->present(graphics_surface());
  if (!decision.gather_keys) return;
  gather_keys();
  if (decision.idle_unless_keys_wait && !keyboard_buffer.waiting()) {
    idle(backends.idle_ms);
    polls_until_look = 1;
  }
}

}  // namespace

namespace keys_detail {

i16 poll_slowly() {
  const unsigned stride = slow_path_stride;
  // Counted now and the stride emptied, so that a count read during the
  // look is exact.
  polls_counted += stride;
  slow_path_stride = 0;
  polls_until_look -= stride;
  if (polls_until_look == 0) look();
  const bool waiting = keyboard_buffer.waiting();
  slow_path_stride = waiting ? 1 : polls_until_look;
  polls_until_slow_path = slow_path_stride;
  if (!waiting) return 0;
  const u16 code = keyboard_buffer.peek();
  return code == 0 ? i16{-1} : as_signed(code);
}

}  // namespace keys_detail

void service_state::reset_keys() {
  keyboard_buffer.reset();
  pacing = Pacing{};
  polls_until_look = 1;
  slow_path_stride = 1;
  keys_detail::polls_until_slow_path = 1;
  polls_counted = 0;
  stop = PassCount{};
}

PassCount passes_drawn() { return stop.stopped ? stop : PassCount{polls_so_far(), false}; }

void note_drawing_stopped(std::uint64_t passes) {
  if (!stop.stopped) stop = PassCount{passes, true};
}

Keyboard& keyboard() { return keyboard_buffer; }

i16 bioskey_wait() {
  while (!keyboard_buffer.waiting()) {
    if (!any_keyboard()) return 0;
    idle(installed_backends().idle_ms);
  }
  const u16 code = keyboard_buffer.take();
  // The poll that found this Esc was the drawing loop's last pass.
  if (code == ESC && graphics_open()) note_drawing_stopped(polls_so_far());
  return as_signed(code);
}

int getch() {
  gather_keys();
  while (!keyboard_buffer.waiting()) {
    if (!any_keyboard()) return 0;
    if (graphics_open()) {
      idle(installed_backends().idle_ms);
    } else {
      const std::optional<u16> key = installed_backends().terminal->next_key(-1);
      end_run_if_signalled();
      if (!key) return 0;  // the terminal has no more keys to give
      keyboard_buffer.push(*key);
    }
  }
  end_run_if_signalled();
  return keyboard_buffer.take() & 0xFF;
}

}  // namespace gyro
