#include "replay/render.h"

#include <algorithm>
#include <memory>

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
  const u16 start = as_unsigned(line.num_arms);
  const i16 ten_arms = mul16(10, line.num_arms);
  const u16 end = as_unsigned(is_offset_mode(line.ch) ? add16(ten_arms, line.offset) : ten_arms);
  if (end >= start && end <= counter_bound) return std::uint32_t{end} - start + 1u;
  // The counter runs past the bound, is set back and goes on from one above
  // the arm count.
  return std::uint32_t{counter_bound} + 1u - start;
}

bool ChunkedDrawing::draw_to(std::uint64_t target) {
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

Settling draw_until_settled(const SummaryLine& line, ChunkedDrawing& drawing) {
  const std::uint64_t interval = check_interval(line);
  const std::uint64_t still_needed = std::max(settle_cycles * visit_cycle_passes(line), settle_passes);
  const Pixels& pixels = graphics_surface().pixels();
  // 300 KB: kept off the stack.
  const auto last_seen = std::make_unique<Pixels>(pixels);
  Settling settling;
  settling.passes = drawing.drawn();
  std::size_t lit = lit_pixels(pixels);
  while (drawing.drawn() - settling.passes < still_needed) {
    if (drawing.drawn() >= settle_bound) {
      settling.passes = drawing.drawn();
      return settling;
    }
    if (!drawing.draw_to(std::min(drawing.drawn() + interval, settle_bound))) {
      settling.passes = drawing.drawn();
      settling.interrupted = true;
      return settling;
    }
    if (pixels == *last_seen) continue;
    *last_seen = pixels;
    settling.passes = drawing.drawn();
    // No arm colour is 0, so a lit pixel never goes dark again.
    const std::size_t now_lit = lit_pixels(pixels);
    if (now_lit != lit) settling.last_growth = drawing.drawn();
    lit = now_lit;
  }
  settling.settled = true;
  return settling;
}

}  // namespace gyro::replay
