/*
 * Turns pictures into text that a failing test can print. cell_map walks a grid of cells, each 10
 * x 20 pixels, and asks its callback for one character per cell; the thumbnail and the map of
 * differences are both made this way. same_picture compares pixel by pixel first and builds its
 * map only after a mismatch. The overload for vectors checks the sizes, then passes fixed-size
 * views on. Nothing is kept between calls.
 */
#include "picture_diff.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace gyro::testing {
namespace {

constexpr int thumbnail_columns = 64;
constexpr int thumbnail_rows = 24;
// Both divisions must come out even, or a strip at the right or bottom edge would be missing from
// the maps: 640 / 64 = 10 and 480 / 24 = 20.
constexpr int cell_width = Surface::width / thumbnail_columns;
constexpr int cell_height = Surface::height / thumbnail_rows;
constexpr std::size_t differences_listed = 8;

std::size_t index_of(int x, int y) { return static_cast<std::size_t>(y) * Surface::width + static_cast<std::size_t>(x); }

// One character per cell, chosen from the cell's pixels by mark.
template <typename Mark>
std::string cell_map(Mark mark) {
  std::string map;
  for (int row = 0; row < thumbnail_rows; ++row) {
    for (int column = 0; column < thumbnail_columns; ++column) {
      map += mark(column * cell_width, row * cell_height);
    }
    map += '\n';
  }
  return map;
}

}  // namespace

std::size_t lit_pixels(Picture picture) {
  return static_cast<std::size_t>(std::count_if(picture.begin(), picture.end(), [](std::uint8_t c) { return c != 0; }));
}

std::string thumbnail(Picture picture) {
  return cell_map([&](int left, int top) {
    std::array<int, 16> counts{};
    for (int y = top; y < top + cell_height; ++y) {
      // The mask keeps the index within the sixteen counters: a pixel of value 18 counts as colour
      // 2.
      for (int x = left; x < left + cell_width; ++x) ++counts[picture[index_of(x, y)] & 0x0Fu];
    }
    // The search starts at colour 1, so a single lit pixel among the cell's 200 still shows. On a
    // tie max_element keeps the first: 50 pixels each of colours 3 and 7 give '3'.
    const auto most = std::max_element(counts.begin() + 1, counts.end());
    if (*most == 0) return '.';
    return "0123456789abcdef"[most - counts.begin()];
  });
}

::testing::AssertionResult same_picture(Picture expected, Picture actual) {
  std::size_t differing = 0;
  std::ostringstream listed;
  for (int y = 0; y < Surface::height; ++y) {
    for (int x = 0; x < Surface::width; ++x) {
      const std::size_t i = index_of(x, y);
      if (expected[i] == actual[i]) continue;
      if (differing < differences_listed) {
        // int{} makes the colours print as numbers; a uint8_t would be streamed as a character.
        listed << "  (" << x << ", " << y << "): expected colour " << int{expected[i]} << ", got " << int{actual[i]}
               << "\n";
      }
      ++differing;
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  const std::string where = cell_map([&](int left, int top) {
    for (int y = top; y < top + cell_height; ++y) {
      for (int x = left; x < left + cell_width; ++x) {
        if (expected[index_of(x, y)] != actual[index_of(x, y)]) return 'X';
      }
    }
    return '.';
  });
  return ::testing::AssertionFailure() << differing << " of " << expected.size() << " pixels differ; the first:\n"
                                       << listed.str() << "where they differ (" << cell_width << " x " << cell_height
                                       << " pixels a character):\n"
                                       << where;
}

::testing::AssertionResult same_picture(const std::vector<std::uint8_t>& expected,
                                        const std::vector<std::uint8_t>& actual) {
  constexpr std::size_t whole = Picture::extent;
  // A span of fixed extent must be given exactly that many elements, here 307,200, so the sizes
  // are tested before the views are made.
  if (expected.size() != whole || actual.size() != whole) {
    return ::testing::AssertionFailure() << "pictures of " << expected.size() << " and " << actual.size()
                                         << " pixels, not " << whole;
  }
  return same_picture(Picture{expected.data(), whole}, Picture{actual.data(), whole});
}

std::string describe_picture(unsigned passes, Picture picture) {
  std::ostringstream text;
  text << "the picture after " << passes << " passes, " << lit_pixels(picture) << " pixels lit (" << cell_width
       << " x " << cell_height << " pixels a character, the commonest lit colour):\n"
       << thumbnail(picture);
  return text.str();
}

}  // namespace gyro::testing
