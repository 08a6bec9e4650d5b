#pragma once
// What a look at the terminal, the window and the clock does, decided from
// what it finds: present the picture about once a frame while it changes,
// gather keys once a frame, and idle a little once the picture stands still,
// so that a still picture costs almost nothing.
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

}  // namespace gyro
