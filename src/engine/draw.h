#pragma once
// The stepping loop: each pass polls the keyboard once, moves one arm by one
// step about its pivot and plots that arm's new end point.
#include <cstddef>
#include <cstdint>

#include "engine/arm_table.h"
#include "engine/counter_rule.h"
#include "engine/parameters.h"
#include "models/int16.h"

namespace gyro {

// Runs passes until the pass that reads Esc, which still moves and plots.
void draw();
// One pass; false when its poll read Esc.
bool draw_pass();
// Up to count passes, fewer when one reads Esc; false then. For tests and
// benchmarks that look at the picture after a number of passes.
bool draw_passes(unsigned count);

// The colour an arm is drawn in: its number folded into 1..maxcolor, with the
// largest colour avoided on a background of the largest colour.
constexpr i16 arm_color(i16 arm, i16 maxcolor, i16 bkcolor) {
  i16 color = arm;
  while (color > maxcolor) color = sub16(color, maxcolor);
  if (color == 0) return 1;
  if (color == maxcolor && bkcolor == maxcolor) return sub16(maxcolor, 1);
  return color;
}

struct ArmOffset {
  i16 dx;
  i16 dy;
};

// Where step `step` of an arm of this radius and period puts its end point,
// relative to its pivot; y grows downward, so dy is subtracted. The period
// must not be 0.
ArmOffset arm_offset(i16 radius, i16 period, i16 step);

// The passes keep each arm's offsets by step in a table, filled on the
// first visit of each step. The bytes laid out for the current arms, and
// for the largest chain (forty arms of 65535 steps).
std::size_t offset_table_bytes();
std::size_t offset_table_capacity_bytes();
// Makes the next passes fill the tables anew, as on their first visits.
void forget_offset_tables();
// The tables laid out for this chain's arms (keeping what is filled when
// they are laid out so already), then every step of one arm's table filled:
// once every arm's is, passes only read the tables, and ranges of a
// picture may be drawn at once on several threads. The arms' tables may be
// filled at once, each on a thread of its own, once laid out.
void lay_out_offset_tables(const ArmTable& chain, int num_arms);
void fill_offset_table(int arm);

// Where passes drawn apart plot: 640 x 480 colour numbers, row by row, each
// stored with `mark` added, so that a picture can tell what it was given.
struct PlotTarget {
  std::uint8_t* pixels;
  std::uint8_t mark;
};

// Passes drawn apart from the program's: from the chain's state (which
// they advance, as the program's passes advance the arm table), with the
// picture parameters given, onto the target, with no poll and no global
// state but the offset tables, which must be full for the chain.
void draw_passes_apart(const PictureParameters& parameters, ArmTable& chain, std::uint64_t passes,
                       PlotTarget target);

}  // namespace gyro
