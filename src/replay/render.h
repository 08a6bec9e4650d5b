#pragma once
// The drawing of a summary line on the engine and the 640 x 480 surface, in
// chunks of passes so that the caller can look at the picture in between
// without adding anything to the pass itself.
#include <cstdint>
#include <functional>

#include "replay/summary_line.h"

namespace gyro::replay {

// Sets the picture parameters and the arm table from the line as the driver
// leaves them before drawing, and shows the line's background colour. The
// backends must be installed; the surface is cleared.
void set_up_picture(const SummaryLine& line);

// Passes in one cycle of the visit counter, which sends the counter back
// to the arm count: in plain mode nine visits of every arm and one more;
// in offset mode offset passes more, or up to the counter's bound when the
// cycle's end lies out of its reach.
std::uint32_t visit_cycle_passes(const SummaryLine& line);

// Draws the set-up picture on, reporting after each chunk.
class ChunkedDrawing {
 public:
  using Progress = std::function<void(std::uint64_t drawn)>;
  // Counting every pass exactly costs a call per pass: for the window,
  // where a drawing stopped by Esc tells how far it got.
  enum class Count { by_chunk, exactly };
  explicit ChunkedDrawing(Progress progress = {}, Count count = Count::by_chunk)
      : progress_(std::move(progress)), count_(count) {}

  // Draws until target passes have been drawn in all; false when a pass
  // read Esc (a key, the window closed, a signal), which ends it early.
  bool draw_to(std::uint64_t target);
  // Counted by chunk, after an early end: roughly how far it got.
  std::uint64_t drawn() const { return drawn_; }

 private:
  Progress progress_;
  Count count_;
  std::uint64_t drawn_ = 0;
};

// The rule for a drawing that runs until its picture stops changing: the
// surface is compared at whole cycles of the visit counter, and the picture
// has stopped changing once no pixel changed colour over settle_cycles
// cycles in a row and at least settle_passes passes. No picture is drawn
// past settle_bound passes.
inline constexpr std::uint64_t settle_cycles = 100;
inline constexpr std::uint64_t settle_passes = 10'000'000;
inline constexpr std::uint64_t settle_bound = 100'000'000;

// Passes between two comparisons: whole visit cycles, at least about 64k
// passes, so that a comparison of the surface costs little beside them.
std::uint64_t check_interval(const SummaryLine& line);

struct Settling {
  // The passes after which the picture no longer changed, at the
  // resolution of check_interval; settle_bound when it did not settle.
  std::uint64_t passes = 0;
  // The passes after which no pixel left the background: the figure was
  // complete then, even when colours kept changing where arms cross.
  std::uint64_t last_growth = 0;
  bool settled = false;
  bool interrupted = false;
};

// Draws the set-up picture until it stops changing; the surface then shows
// the picture after `passes` passes, and after the drawing's end.
Settling draw_until_settled(const SummaryLine& line, ChunkedDrawing& drawing);

}  // namespace gyro::replay
