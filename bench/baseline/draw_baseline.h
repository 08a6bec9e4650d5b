#pragma once
// The stepping loop as it stood before the work on the chains of three to
// five arms and on many cores: the benchmarks draw it beside today's loop,
// on the same arm table and surface, for a ratio measured in one run.
namespace gyro::baseline {

// As gyro::draw_passes and gyro::forget_offset_tables, with tables of its own.
bool draw_passes(unsigned count);
void forget_offset_tables();

}  // namespace gyro::baseline
