#include "replay/drawing/render.h"

#include <algorithm>
#include <memory>

#include "engine/counter_orbit.h"
#include "engine/counter_rule.h"
#include "engine/draw.h"
#include "engine/parameters.h"
#include "engine/program_state.h"
#include "services/graphics.h"

namespace gyro::replay {
namespace {

// Passes per call of draw_passes: long enough that the call's set-up is
// nothing beside it, short enough for a lively progress bar.
constexpr std::uint64_t chunk_passes = 1u << 16;
// Comparisons of the surface are at least this far apart.
constexpr std::uint64_t least_check_interval = 1u << 16;

using Pixels = std::array<std::uint8_t, Surface::width * Surface::height>;

std::size_t lit_pixels(const Pixels& pixels) {
  return static_cast<std::size_t>(std::count_if(pixels.begin(), pixels.end(), [](std::uint8_t c) { return c != 0; }));
}

}  // namespace

void set_up_picture(const SummaryLine& line) {
  reset_program_state();
  graphics_surface().reset();
  picture.detail = line.detail;
  picture.ch = line.ch;
  if (is_offset_mode(line.ch)) picture.offset = line.offset;
  picture.xnum = line.xnum;
  picture.ynum = line.ynum;
  picture.num_arms = line.num_arms;
  picture.bkcolor = line.bkcolor;
  // In the driver's order: what the surface gives, the arms, the background.
  derive_from_surface();
  for (int k = 0; k < line.num_arms; ++k) set_up_arm(k, line.rad_num[static_cast<unsigned>(k)]);
  setbkcolor(picture.bkcolor);
}

std::uint32_t visit_cycle_passes(const SummaryLine& line) {
  PictureParameters parameters;
  parameters.ch = line.ch;
  parameters.offset = line.offset;
  parameters.num_arms = line.num_arms;
  // From the counter's start: once it is in its cycle, the passes of a turn.
  const CounterOrbit orbit{visit_counter_rule(parameters), as_unsigned(line.num_arms)};
  return static_cast<std::uint32_t>(orbit.loop_moves());
}

bool ChunkedDrawing::draw_to(std::uint64_t target) {
  // Long enough that starting each worker's range costs nothing beside it.
  constexpr std::uint64_t least_for_workers = std::uint64_t{1} << 22;
  if (workers_ != nullptr && workers_->count() > 1 && target > drawn_ && target - drawn_ >= least_for_workers) {
    const std::uint64_t from = drawn_;
    const bool went_on = workers_->draw(target - from, [&](std::uint64_t drawn) {
      if (progress_) progress_(from + drawn);
    });
    if (!went_on) return false;
    drawn_ = target;
    if (progress_) progress_(drawn_);
    return true;
  }
  while (drawn_ < target) {
    const auto chunk = static_cast<unsigned>(std::min(target - drawn_, chunk_passes));
    bool went_on = true;
    if (count_ == Count::exactly) {
      // The pass that reads Esc still moves and plots: it counts.
      for (unsigned p = 0; p < chunk && went_on; ++p, ++drawn_) went_on = draw_pass();
    } else {
      went_on = draw_passes(chunk);
      drawn_ += chunk;
    }
    if (progress_) progress_(drawn_);
    if (!went_on) return false;
  }
  return true;
}

std::uint64_t check_interval(const SummaryLine& line) {
  const std::uint64_t cycle = visit_cycle_passes(line);
  return cycle * ((least_check_interval + cycle - 1) / cycle);
}

std::uint64_t settle_bound_for(unsigned workers) { return settle_bound * std::max(workers, 1u); }

SettleRule::SettleRule(const SummaryLine& line, unsigned workers, std::uint64_t drawn)
    : interval_(check_interval(line)),
      still_needed_(std::max(settle_cycles * visit_cycle_passes(line), settle_passes)),
      bound_(settle_bound_for(workers)),
      drawn_(drawn) {
  settling_.passes = drawn;
}

SettleRule::SettleRule(std::uint64_t interval, std::uint64_t still_needed, std::uint64_t bound, std::uint64_t drawn)
    : interval_(interval), still_needed_(still_needed), bound_(bound), drawn_(drawn) {
  settling_.passes = drawn;
}

void SettleRule::checked(std::uint64_t passes, bool changed, bool grew) {
  drawn_ = passes;
  if (!changed) return;
  settling_.passes = passes;
  if (grew) settling_.last_growth = passes;
}

Settling SettleRule::settling() const {
  Settling settling = settling_;
  settling.settled = drawn_ - settling_.passes >= still_needed_;
  // Drawn to the bound with colours still changing: the passes drawn.
  if (!settling.settled) settling.passes = drawn_;
  return settling;
}

Settling draw_until_settled(const SummaryLine& line, ChunkedDrawing& drawing) {
  PassWorkers* const workers = drawing.workers();
  return draw_until_settled(SettleRule{line, workers != nullptr ? workers->count() : 1u, drawing.drawn()}, drawing);
}

Settling draw_until_settled(SettleRule rule, ChunkedDrawing& drawing) {
  PassWorkers* const workers = drawing.workers();
  if (workers != nullptr && workers->count() > 1) return workers->settle(rule, drawing, drawing.progress());
  const Pixels& pixels = graphics_surface().pixels();
  // 300 KB: kept off the stack.
  const auto last_seen = std::make_unique<Pixels>(pixels);
  std::size_t lit = lit_pixels(pixels);
  while (!rule.done()) {
    if (!drawing.draw_to(rule.next_check())) {
      Settling settling = rule.settling();
      settling.passes = drawing.drawn();
      settling.interrupted = true;
      return settling;
    }
    const bool changed = pixels != *last_seen;
    // No arm colour is 0, so a lit pixel never goes dark again.
    const std::size_t now_lit = changed ? lit_pixels(pixels) : lit;
    rule.checked(drawing.drawn(), changed, now_lit != lit);
    if (changed) *last_seen = pixels;
    lit = now_lit;
  }
  return rule.settling();
}

}  // namespace gyro::replay
