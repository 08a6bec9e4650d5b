#pragma once
// The parts of a picture that changed between two frames of colour numbers:
// what a display need copy and show again. Pure.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace gyro {

struct Region {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool empty() const { return width == 0 || height == 0; }
  friend bool operator==(const Region&, const Region&) = default;
};

// Square tiles of this many pixels a side: a frame at a slow tempo changes
// a few scattered pixels, each far from the last.
inline constexpr int change_tile = 16;
// Past this many rectangles one rectangle round them all is cheaper to copy
// than the copies are to start.
inline constexpr std::size_t most_changed_regions = 32;

// before and after: `width` colour numbers a row, rows one after another,
// the same size. Every pixel that differs lies in one of the rectangles,
// each made of changed tiles side by side in one band of tile rows (cut at
// the picture's edges), in reading order; a single rectangle round all of
// them when there would be more than `most_changed_regions`; none when no
// pixel differs.
std::vector<Region> changed_regions(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                                    int width);

// More changes to what is kept of earlier ones, under the same limit.
void add_changes(std::vector<Region>& changes, std::span<const Region> more);

// The pixels of `region` from one frame of `width` a row into another.
void copy_region(std::span<const std::uint8_t> from, std::span<std::uint8_t> to, int width, const Region& region);

}  // namespace gyro
