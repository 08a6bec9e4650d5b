/*
 * Splits a picture's passes into ranges drawn apart and then merged. The offset tables are laid
 * out first, then filled for all arms, and only then are ranges drawn, since drawing just reads
 * them. Each range advances its own chain, and ranges must be laid over in pass order for later
 * colours to win.
 */
#include "engine/picture_ranges.h"

#include <algorithm>
#include <cstring>

#include "engine/chain_at_pass.h"
#include "engine/draw.h"

namespace gyro {

void lay_out_tables_for_ranges(const PictureParameters& parameters, const ArmTable& chain) {
  lay_out_offset_tables(chain, parameters.num_arms);
}

void fill_tables_for_ranges(const PictureParameters& parameters, unsigned thread, unsigned threads) {
  const int arms = std::min<int>(parameters.num_arms, max_arm_count);
  // Stepping by the thread count keeps two threads off the same arm's table; threads must not be
  // 0, or k never advances.
  for (int k = static_cast<int>(thread); k < arms; k += static_cast<int>(threads)) fill_offset_table(k);
}

std::vector<std::uint64_t> range_starts(std::uint64_t passes, unsigned parts) {
  std::vector<std::uint64_t> starts(parts);
  // passes * part / parts, without the product overflowing.
  for (unsigned part = 0; part < parts; ++part) {
    // For 11 passes in 4 parts the starts are 0, 2, 5 and 8, the remainder of 3 being spread as 3
    // * part / 4.
    starts[part] = passes / parts * part + passes % parts * part / parts;
  }
  return starts;
}

ArmTable range_start(const PictureParameters& parameters, const ArmTable& picture_start, std::uint64_t first) {
  return chain_after(parameters, picture_start, first);
}

void draw_range(const PictureParameters& parameters, ArmTable& chain, std::uint64_t passes, RangePicture& range) {
  draw_passes_apart(parameters, chain, passes, {range.pixels.data(), RangePicture::written});
}

void lay_over(const RangePicture& range, std::uint8_t* pixels, int first_row, int end_row) {
  // Eight pixels at a time: each written pixel's byte of the mask is 0xFF.
  constexpr std::uint64_t written_bits = 0x0101010101010101u * RangePicture::written;
  constexpr std::uint64_t colour_bits = 0x0101010101010101u * 0x0F;
  static_assert(Surface::width % 8 == 0, "rows of whole words");
  const auto begin = static_cast<std::size_t>(first_row) * Surface::width;
  const auto end = static_cast<std::size_t>(end_row) * Surface::width;
  for (std::size_t i = begin; i < end; i += 8) {
    std::uint64_t value;
    std::uint64_t below;
    std::memcpy(&value, range.pixels.data() + i, 8);
    std::memcpy(&below, pixels + i, 8);
    // A byte of 0x1F becomes 0x10, 0x01, then 0xFF, so no product carries into its neighbour.
    const std::uint64_t mask = ((value & written_bits) >> 4) * 0xFF;
    const std::uint64_t laid = (below & ~mask) | (value & colour_bits & mask);
    std::memcpy(pixels + i, &laid, 8);
  }
}

}  // namespace gyro
