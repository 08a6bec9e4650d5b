#pragma once
// One picture's passes drawn as ranges apart, each range from its own start
// (chain_at_pass.h) into pixels of its own that keep which pixels it wrote,
// and the ranges laid over the picture in their order, a later pass's
// colour winning. Pure computation: the ranges may be drawn at once on
// threads of their own, once the offset tables are full.
#include <array>
#include <cstdint>
#include <vector>

#include "engine/arm_table.h"
#include "engine/parameters.h"
#include "models/surface.h"

namespace gyro {

struct RangePicture {
  // Added to the colour of each pixel a range wrote; 0 is a pixel it did not.
  static constexpr std::uint8_t written = 0x10;
  std::array<std::uint8_t, Surface::width * Surface::height> pixels{};
};

// The offset tables filled for the chain's arms: ranges only read them. The
// arms' tables may be filled on threads of their own, arm k on the thread
// whose number is k modulo the threads.
void lay_out_tables_for_ranges(const PictureParameters& parameters, const ArmTable& chain);
void fill_tables_for_ranges(const PictureParameters& parameters, unsigned thread, unsigned threads);

// Where each of `parts` ranges of `passes` passes begins (the first at 0),
// as even as they come.
std::vector<std::uint64_t> range_starts(std::uint64_t passes, unsigned parts);

// The chain at the range's first pass, by counter arithmetic, from the
// chain at the picture's first.
ArmTable range_start(const PictureParameters& parameters, const ArmTable& picture_start, std::uint64_t first);

// `passes` more passes of a range, from the chain as the range stands,
// which they advance, into the range's pixels.
void draw_range(const PictureParameters& parameters, ArmTable& chain, std::uint64_t passes, RangePicture& range);

// What the range wrote, laid over rows first_row to end_row - 1 of the
// picture's pixels.
void lay_over(const RangePicture& range, std::uint8_t* pixels, int first_row, int end_row);

}  // namespace gyro
