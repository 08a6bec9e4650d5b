#pragma once
// What a look at the terminal, the window and the clock does, decided from
// what it finds: present the picture about once a frame while it changes,
// gather keys once a frame, and idle a little once the picture stands still,
// so that a still picture costs almost nothing. At a tempo, hold the drawing
// back at the look until its passes are due.
#include <algorithm>
#include <cstdint>

namespace gyro {

struct Pacing {
  std::int64_t last_frame_ms = 0;
  // Pixels changed since the window last showed them.
  bool unpresented = false;
};

struct LookDecision {
  Pacing pacing;  // to keep for the next look
  bool present = false;
  bool gather_keys = false;
  // Idle after gathering, unless a key then waits.
  bool idle_unless_keys_wait = false;
};

// passes_drawn: passes were drawn since the last look (points put, whether
// or not they changed a pixel), as against polls of the final wait. Idling
// follows it alone: a stretch of passes that changes nothing on the surface
// is still drawing, and must not sleep at every look.
constexpr LookDecision decide_look(Pacing pacing, bool passes_drawn, bool window_open, std::int64_t now_ms,
                                   int frame_ms) {
  pacing.unpresented = pacing.unpresented || passes_drawn;
  // While drawing, nothing more until a frame has passed.
  if (passes_drawn && now_ms - pacing.last_frame_ms < frame_ms) return {pacing, false, false, false};
  pacing.last_frame_ms = now_ms;
  const bool present = window_open && pacing.unpresented;
  if (present) pacing.unpresented = false;
  return {pacing, present, true, !passes_drawn};
}

// Where a paced drawing's count is measured from: the passes drawn at a
// moment. Set anew when the tempo changes and when the drawing fell too far
// behind to catch up.
struct TempoSchedule {
  bool started = false;
  std::int64_t start_ms = 0;
  std::uint64_t start_passes = 0;
};

struct TempoHold {
  TempoSchedule schedule;  // to keep for the next look
  // How long to wait before the next pass is due; 0: draw on now.
  std::int64_t wait_ms = 0;
};

// A drawing held up longer than this (the process stopped, the window
// dragged, a machine slower than the tempo) starts its count again instead
// of racing through the passes it missed.
inline constexpr std::int64_t most_catch_up_ms = 250;

// At the look after `passes` passes: the time those passes are due at, from
// the schedule's start at the tempo's rate. Measured from one start rather
// than from look to look, so that rounding never adds up and the rate holds
// over any stretch.
constexpr TempoHold hold_for_tempo(TempoSchedule schedule, std::uint32_t passes_per_second, std::uint64_t passes,
                                   std::int64_t now_ms) {
  const TempoSchedule from_now{true, now_ms, passes};
  if (!schedule.started || passes < schedule.start_passes) return {from_now, 0};
  const std::uint64_t due_after_ms = (passes - schedule.start_passes) * 1000u / passes_per_second;
  const std::int64_t wait_ms = schedule.start_ms + static_cast<std::int64_t>(due_after_ms) - now_ms;
  if (wait_ms < -most_catch_up_ms) return {from_now, 0};
  return {schedule, std::max<std::int64_t>(wait_ms, 0)};
}

// How many polls from one look to the next at a tempo: about a frame's
// passes, so that a slow tempo still moves the picture every frame (at 250
// passes a second, 4 passes a frame of 16 ms) and the hold waits once a
// frame; never more than unpaced, never less than one.
constexpr unsigned polls_per_paced_look(std::uint32_t passes_per_second, unsigned polls_per_look, int frame_ms) {
  const std::uint64_t per_frame = std::uint64_t{passes_per_second} * static_cast<std::uint64_t>(frame_ms) / 1000u;
  return static_cast<unsigned>(std::clamp<std::uint64_t>(per_frame, 1, std::max(polls_per_look, 1u)));
}

}  // namespace gyro
