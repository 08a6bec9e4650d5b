#pragma once
// The surface as an indexed PNG: four bits a pixel, the surface's sixteen
// colours (entry 0 showing the background colour), a sharp whole-number
// enlargement. One writer for every program that saves a picture, so that
// the same picture is the same bytes whoever saves it.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "models/surface.h"

namespace gyro {

using Palette = std::array<std::uint32_t, 16>;

// The surface's colours as 0xRRGGBB, entry 0 showing the background.
Palette palette_of(const Surface& surface);

// Colour numbers row by row, width to a row.
struct IndexedImage {
  const std::uint8_t* colours;
  int width;
  int height;
};

// Takes over the descriptor and closes it. Nothing when the file was
// written whole, else why not, in a few words ("No space left on device").
std::optional<std::string> write_indexed_png(int descriptor, const IndexedImage& image, const Palette& palette,
                                             int scale);
std::optional<std::string> write_indexed_png(int descriptor, const Surface& surface, int scale);

}  // namespace gyro
