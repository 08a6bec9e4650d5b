#pragma once
// The drawing of a summary line on the engine and the 640 x 480 surface, in
// chunks of passes so that the caller can look at the picture in between
// without adding anything to the pass itself.
#include <algorithm>
#include <cstdint>
#include <functional>

#include "replay/lines/summary_line.h"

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

struct Settling;
class SettleRule;
class ChunkedDrawing;

// Passes drawn by several workers at once, each on a range of them, into
// the arm table and the surface as the passes one after another would leave
// them. The replay tool's run on threads (picture_workers.h).
class PassWorkers {
 public:
  using Progress = std::function<void(std::uint64_t drawn)>;
  virtual ~PassWorkers() = default;
  virtual unsigned count() const = 0;
  // `passes` more passes, reporting now and then how many are drawn; false
  // when a signal ended them first.
  virtual bool draw(std::uint64_t passes, const Progress& progress) = 0;
  // The passes from the drawing's until the rule says the picture stopped
  // changing, as the rule would find them one check after another.
  virtual Settling settle(const SettleRule& rule, ChunkedDrawing& drawing, const Progress& progress) = 0;
};

// Draws the set-up picture on, reporting after each chunk.
class ChunkedDrawing {
 public:
  using Progress = std::function<void(std::uint64_t drawn)>;
  // Counting every pass exactly costs a call per pass: for the window,
  // where a drawing stopped by Esc tells how far it got.
  enum class Count { by_chunk, exactly };
  explicit ChunkedDrawing(Progress progress = {}, Count count = Count::by_chunk, PassWorkers* workers = nullptr)
      : progress_(std::move(progress)), count_(count), workers_(count == Count::by_chunk ? workers : nullptr) {}

  // Draws until target passes have been drawn in all; false when a pass
  // read Esc (a key, the window closed, a signal), which ends it early.
  // Long stretches go to the workers, when there are several.
  bool draw_to(std::uint64_t target);
  // Counted by chunk, after an early end: roughly how far it got.
  std::uint64_t drawn() const { return drawn_; }
  // For workers that drew on outside draw_to.
  void drawn_to(std::uint64_t drawn) { drawn_ = drawn; }
  PassWorkers* workers() const { return workers_; }
  const Progress& progress() const { return progress_; }

 private:
  Progress progress_;
  Count count_;
  PassWorkers* workers_;
  std::uint64_t drawn_ = 0;
};

// The rule for a drawing that runs until its picture stops changing: the
// surface is compared at whole cycles of the visit counter, and the picture
// has stopped changing once no pixel changed colour over settle_cycles
// cycles in a row and at least settle_passes passes. No picture is drawn
// past settle_bound passes a worker: as long as one core takes for
// settle_bound passes, however many cores draw.
inline constexpr std::uint64_t settle_cycles = 100;
inline constexpr std::uint64_t settle_passes = 10'000'000;
inline constexpr std::uint64_t settle_bound = 100'000'000;
std::uint64_t settle_bound_for(unsigned workers);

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

// The rule, fed the comparisons in order: at which passes the surface is
// compared next, and whether the drawing may end.
class SettleRule {
 public:
  SettleRule(const SummaryLine& line, unsigned workers, std::uint64_t drawn);
  // With other figures, for tests.
  SettleRule(std::uint64_t interval, std::uint64_t still_needed, std::uint64_t bound, std::uint64_t drawn);
  std::uint64_t interval() const { return interval_; }
  // Passes with no change after which the picture has stopped changing.
  std::uint64_t still_needed() const { return still_needed_; }
  std::uint64_t bound() const { return bound_; }
  std::uint64_t drawn() const { return drawn_; }
  // Whether the drawing may end here; the settling then says why.
  bool done() const { return drawn_ - settling_.passes >= still_needed_ || drawn_ >= bound_; }
  std::uint64_t next_check() const { return std::min(drawn_ + interval_, bound_); }
  // The surface compared after `passes` passes: whether a pixel changed
  // colour since the last comparison, and whether one left the background.
  void checked(std::uint64_t passes, bool changed, bool grew);
  Settling settling() const;

 private:
  std::uint64_t interval_;
  std::uint64_t still_needed_;
  std::uint64_t bound_;
  std::uint64_t drawn_;
  Settling settling_;
};

// Draws the set-up picture until it stops changing; the surface then shows
// the picture after `passes` passes, and after the drawing's end.
Settling draw_until_settled(const SummaryLine& line, ChunkedDrawing& drawing);
Settling draw_until_settled(SettleRule rule, ChunkedDrawing& drawing);

}  // namespace gyro::replay
