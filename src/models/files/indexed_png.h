#pragma once
// The surface as an indexed PNG, made here from the ground up (the zlib
// stream, its Huffman codes, the chunks) in plain C++: the same colour
// numbers give the same bytes wherever the program runs, the web page
// included, whose browser has no libpng to share. Four bits a pixel, the
// sixteen colours as the palette, a sharp whole-number enlargement. Made
// row by row and handed on in pieces, so that even a large contact sheet
// takes little memory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "models/surface.h"

namespace gyro {

using Palette = std::array<std::uint32_t, 16>;

// The surface's colours as 0xRRGGBB, entry 0 showing the background.
Palette palette_of(const Surface& surface);

// Colour numbers (0 to 15) row by row, width to a row.
struct IndexedImage {
  const std::uint8_t* colours;
  int width;
  int height;
};

// Takes the file's bytes in order; false when they could not be kept,
// which ends the encoding.
using ByteSink = std::function<bool(const std::uint8_t* bytes, std::size_t size)>;

// The whole file, each pixel as a scale x scale square; false when the
// sink failed.
bool encode_indexed_png(const IndexedImage& image, const Palette& palette, int scale, const ByteSink& sink);

// In memory, for a picture the size of the surface.
std::vector<std::uint8_t> indexed_png_bytes(const Surface& surface);

// The zlib stream (RFC 1950) of the bytes, for the encoder and its tests.
std::vector<std::uint8_t> zlib_compressed(const std::uint8_t* bytes, std::size_t size);

}  // namespace gyro
