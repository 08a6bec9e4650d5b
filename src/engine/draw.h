#pragma once
// The stepping loop: each pass polls the keyboard once, moves one arm by one
// step about its pivot and plots that arm's new end point.
#include <cstddef>
#include <cstdint>

#include "engine/counter_rule.h"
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

}  // namespace gyro
