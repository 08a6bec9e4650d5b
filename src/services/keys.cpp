#include "services/keys.h"

#include <optional>

#include "services/graphics.h"
#include "services/installed_backends.h"
#include "models/look_pacing.h"
#include "services/picture_files.h"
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
// The drawing's tempo, and where its count is measured from.
Tempo tempo;
TempoSchedule schedule;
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

bool drawing() { return graphics_open() && !stop.stopped; }

// The polls from this look to the next: at a tempo, about a frame's passes.
unsigned polls_between_looks() {
  const Backends& backends = installed_backends();
  if (!tempo.paced() || !drawing()) return backends.polls_per_look;
  return polls_per_paced_look(tempo.passes_per_second(), backends.polls_per_look, backends.frame_ms);
}

// Waits at the look until the passes drawn so far are due at the tempo. A
// wait longer than a frame is cut into frames, each followed by a gathering
// of keys: a key then ends the wait, so that its pass (Esc's above all)
// comes at once; the schedule holds the rate over the passes after it.
void hold_to_tempo() {
  const Backends& backends = installed_backends();
  const std::int64_t frame_ms = backends.frame_ms > 0 ? backends.frame_ms : Backends{}.frame_ms;
  const std::uint64_t passes = polls_so_far();
  for (;;) {
    const TempoHold hold = hold_for_tempo(schedule, tempo.passes_per_second(), passes, backends.clock->milliseconds());
    schedule = hold.schedule;
    if (hold.wait_ms == 0) return;
    if (hold.wait_ms <= frame_ms) {
      // The look's own gathering follows.
      backends.clock->sleep_ms(static_cast<int>(hold.wait_ms));
      return;
    }
    backends.clock->sleep_ms(static_cast<int>(frame_ms));
    gather_keys();
    if (keyboard_buffer.waiting()) return;
  }
}

// The key poll sees a tempo key go by while drawing: the next poll looks,
// and the count is measured anew from there.
void change_tempo(TempoStep step) {
  tempo = stepped(tempo, step);
  schedule = TempoSchedule{};
  polls_until_look = 1;
}

// Every polls_between_looks() polls.
void look() {
  const Backends& backends = installed_backends();
  const bool drawn = graphics_surface().take_drawn();
  if (drawn && tempo.paced() && drawing()) hold_to_tempo();
  polls_until_look = polls_between_looks();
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
  tempo = installed_backends().tempo;
  schedule = TempoSchedule{};
  polls_until_look = 1;
  slow_path_stride = 1;
  keys_detail::polls_until_slow_path = 1;
  polls_counted = 0;
  stop = PassCount{};
}

PassCount passes_drawn() {
  PassCount count = stop;
  if (!stop.stopped) count.passes = polls_so_far();
  count.tempo = tempo;
  return count;
}

void note_drawing_stopped(std::uint64_t passes) {
  if (stop.stopped) return;
  stop.passes = passes;
  stop.stopped = true;
}

Keyboard& keyboard() { return keyboard_buffer; }

i16 bioskey_wait() {
  while (!keyboard_buffer.waiting()) {
    if (!any_keyboard()) return 0;
    idle(installed_backends().idle_ms);
  }
  const u16 code = keyboard_buffer.take();
  if (drawing()) {
    // The poll that found this Esc was the drawing loop's last pass.
    if (code == ESC) note_drawing_stopped(polls_so_far());
    if (const std::optional<TempoStep> step = tempo_step_of(code)) change_tempo(*step);
  } else if (graphics_open() && (code == 's' || code == 'S')) {
    save_still_picture(stop.passes);
  }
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
