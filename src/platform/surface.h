#pragma once
// The graphics surface: 640 x 480 colour numbers and the palette that shows
// them. It is plain memory; a display only ever reads it.
#include <array>
#include <cstdint>

#include "platform/int16.h"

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
    changed_ = true;
  }

  // The one place that knows the bounds: a point off the surface is dropped.
  void put(i16 x, i16 y, i16 color) {
    if (as_unsigned(x) < width && as_unsigned(y) < height) {
      pixels_[static_cast<unsigned>(as_unsigned(y)) * width + as_unsigned(x)] =
          static_cast<std::uint8_t>(color & 0x0F);
      changed_ = true;
    }
  }

  std::uint8_t at(int x, int y) const { return pixels_[static_cast<unsigned>(y * width + x)]; }
  const std::array<std::uint8_t, width * height>& pixels() const { return pixels_; }

  // Palette entry 0 takes the colour of entry c; outside 0 to 15 nothing changes.
  void set_background(int c) {
    if (c >= 0 && c <= 15) {
      background_ = c;
      changed_ = true;
    }
  }
  int background() const { return background_; }
  // What colour number c looks like now, as 0xRRGGBB.
  std::uint32_t rgb(std::uint8_t c) const {
    return standard_palette[c == 0 ? static_cast<unsigned>(background_) : c & 0x0Fu];
  }

  // Whether anything changed since the last call: lets a display skip
  // presenting a still picture, and tells the key poll that drawing has stopped.
  bool take_changed() {
    const bool was = changed_;
    changed_ = false;
    return was;
  }

 private:
  std::array<std::uint8_t, width * height> pixels_{};
  int background_ = 0;
  bool changed_ = true;
};

}  // namespace gyro
