#pragma once
// What a test that compares pictures says when they differ: how many pixels,
// the first few with their colours, and a thumbnail of where.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "models/surface.h"

namespace gyro::testing {

// A whole picture: one colour number per pixel, row by row.
using Picture = std::span<const std::uint8_t, Surface::width * Surface::height>;

std::size_t lit_pixels(Picture picture);

// A 64 x 24 character map of the picture: '.' where a cell is all colour 0,
// otherwise the hexadecimal digit of the colour most of its lit pixels have.
std::string thumbnail(Picture picture);

// Success when every pixel is equal; otherwise the count of differing
// pixels, the first few with coordinates and both colours, and a 64 x 24
// map with 'X' where some pixel differs.
::testing::AssertionResult same_picture(Picture expected, Picture actual);
// The same for pictures read back from files: first their sizes must agree.
::testing::AssertionResult same_picture(const std::vector<std::uint8_t>& expected,
                                        const std::vector<std::uint8_t>& actual);

// For a picture known only by its hash: the passes drawn, how many pixels
// are lit and its thumbnail.
std::string describe_picture(unsigned passes, Picture picture);

}  // namespace gyro::testing
