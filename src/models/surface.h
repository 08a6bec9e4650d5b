#pragma once
// The graphics surface: 640 x 480 colour numbers and the palette that shows
// them. It is plain memory; a display only ever reads it.
#include <array>
#include <cstdint>

#include "models/int16.h"

namespace gyro {

// 0xRRGGBB of the standard sixteen colours.
inline constexpr std::array<std::uint32_t, 16> standard_palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The three channels of a 0xRRGGBB colour.
struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
};
constexpr Rgb channels(std::uint32_t rgb) {
  return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb)};
}

class Surface {
 public:
  static constexpr int width = 640;
  static constexpr int height = 480;

  void reset() {
    pixels_.fill(0);
    background_ = 0;
    drawn_ = true;
  }

  // The one place that knows the bounds: a point off the surface is dropped.
  static constexpr bool holds(i16 x, i16 y) { return as_unsigned(x) < width && as_unsigned(y) < height; }
  // Where a point that the surface holds lies among its pixels.
  static constexpr unsigned index_of(i16 x, i16 y) {
    return static_cast<unsigned>(as_unsigned(y)) * width + as_unsigned(x);
  }

  void put(i16 x, i16 y, i16 color) {
    // Noted even for a point off the surface: a stretch of passes that lands
    // nowhere is still drawing, and the key poll must not idle through it.
    drawn_ = true;
    if (holds(x, y)) pixels_[index_of(x, y)] = static_cast<std::uint8_t>(color & 0x0F);
  }

  // For a loop that puts many points itself, through holds() and
  // index_of(), each colour number already below 16: the pixels, the
  // surface noted as drawn.
  std::uint8_t* pixels_to_draw() {
    drawn_ = true;
    return pixels_.data();
  }

  std::uint8_t at(int x, int y) const { return pixels_[static_cast<unsigned>(y * width + x)]; }
  const std::array<std::uint8_t, width * height>& pixels() const { return pixels_; }

  // Palette entry 0 takes the colour of entry c; outside 0 to 15 nothing changes.
  void set_background(int c) {
    if (c >= 0 && c <= 15) {
      background_ = c;
      drawn_ = true;
    }
  }
  int background() const { return background_; }
  // What colour number c looks like now, as 0xRRGGBB.
  std::uint32_t rgb(std::uint8_t c) const {
    return standard_palette[c == 0 ? static_cast<unsigned>(background_) : c & 0x0Fu];
  }

  // Whether anything was drawn since the last call (a point put, on the
  // surface or off it, or the background changed): tells the key poll
  // whether passes are being drawn, and lets a display skip presenting a
  // still picture. Cheaper per pass than knowing whether a pixel changed.
  bool take_drawn() {
    const bool was = drawn_;
    drawn_ = false;
    return was;
  }

 private:
  std::array<std::uint8_t, width * height> pixels_{};
  int background_ = 0;
  bool drawn_ = true;
};

}  // namespace gyro
