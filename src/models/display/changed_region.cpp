/*
 * Finds where two frames of colour numbers differ and copies such parts from one frame to another.
 * The frames are walked in bands of tile rows: each band is first marked tile by tile, then
 * neighbouring marked tiles are joined into one rectangle. Both the fresh list and an accumulated
 * one collapse to a single bounding rectangle when they pass the limit, so a caller's list stays
 * short however many frames it gathers.
 */
#include "models/display/changed_region.h"

#include <algorithm>
#include <cstring>

namespace gyro {
namespace {

// Which tiles of one band of rows hold a changed pixel.
std::vector<bool> changed_tiles_in_band(const std::uint8_t* before, const std::uint8_t* after, int width,
                                        int rows) {
  // Rounded up, so a narrow last tile counts: a width of 20 gives (20 + 15) / 16 = 2 tiles.
  const int tiles = (width + change_tile - 1) / change_tile;
  std::vector<bool> changed(static_cast<std::size_t>(tiles), false);
  const auto row_length = static_cast<std::size_t>(width);
  for (int row = 0; row < rows; ++row) {
    const std::uint8_t* old_row = before + static_cast<std::size_t>(row) * row_length;
    const std::uint8_t* new_row = after + static_cast<std::size_t>(row) * row_length;
    // Most rows are alike: one compare each, and tile by tile only in those
    // that are not.
    if (std::memcmp(old_row, new_row, row_length) == 0) continue;
    for (int tile = 0; tile < tiles; ++tile) {
      const int x = tile * change_tile;
      // The last tile is cut at the row's end (4 pixels for a width of 20); a full 16 would
      // compare into the next row.
      const auto length = static_cast<std::size_t>(std::min(change_tile, width - x));
      if (std::memcmp(old_row + x, new_row + x, length) != 0) changed[static_cast<std::size_t>(tile)] = true;
    }
  }
  return changed;
}

// Joins side-by-side changed tiles of one band. With a width of 40, tiles 1 and 2 changed give x =
// 16 and a width of min(48, 40) - 16 = 24.
void add_runs(const std::vector<bool>& changed, int y, int width, int rows, std::vector<Region>& regions) {
  const int tiles = static_cast<int>(changed.size());
  for (int tile = 0; tile < tiles;) {
    if (!changed[static_cast<std::size_t>(tile)]) {
      ++tile;
      continue;
    }
    const int first = tile;
    while (tile < tiles && changed[static_cast<std::size_t>(tile)]) ++tile;
    const int x = first * change_tile;
    regions.push_back({x, y, std::min(tile * change_tile, width) - x, rows});
  }
}

// Needs at least one region, as it starts from the front one; both callers come here only above
// the limit.
Region round_all(const std::vector<Region>& regions) {
  int left = regions.front().x;
  int right = regions.front().x + regions.front().width;
  int top = regions.front().y;
  int bottom = regions.front().y + regions.front().height;
  for (const Region& region : regions) {
    left = std::min(left, region.x);
    right = std::max(right, region.x + region.width);
    top = std::min(top, region.y);
    bottom = std::max(bottom, region.y + region.height);
  }
  return {left, top, right - left, bottom - top};
}

}  // namespace

std::vector<Region> changed_regions(std::span<const std::uint8_t> before, std::span<const std::uint8_t> after,
                                    int width) {
  const auto row_length = static_cast<std::size_t>(width);
  // The width must be above 0, as it divides here. An incomplete last row is left out, and the
  // shorter frame sets the height.
  const int height = static_cast<int>(std::min(before.size(), after.size()) / row_length);
  std::vector<Region> regions;
  for (int y = 0; y < height; y += change_tile) {
    const int rows = std::min(change_tile, height - y);
    const std::size_t first = static_cast<std::size_t>(y) * row_length;
    add_runs(changed_tiles_in_band(before.data() + first, after.data() + first, width, rows), y, width, rows,
             regions);
  }
  if (regions.size() > most_changed_regions) return {round_all(regions)};
  return regions;
}

void add_changes(std::vector<Region>& changes, std::span<const Region> more) {
  // The added span must not point into this same vector, which may move its elements as it grows.
  changes.insert(changes.end(), more.begin(), more.end());
  if (changes.size() <= most_changed_regions) return;
  const Region round = round_all(changes);
  changes.assign(1, round);
}

// Nothing is clipped: the region must lie inside both frames, and the frames must not overlap, as
// memcpy requires.
void copy_region(std::span<const std::uint8_t> from, std::span<std::uint8_t> to, int width, const Region& region) {
  const auto row_length = static_cast<std::size_t>(width);
  for (int y = region.y; y < region.y + region.height; ++y) {
    const std::size_t first = static_cast<std::size_t>(y) * row_length + static_cast<std::size_t>(region.x);
    std::memcpy(to.data() + first, from.data() + first, static_cast<std::size_t>(region.width));
  }
}

}  // namespace gyro
