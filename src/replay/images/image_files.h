#pragma once
// The surface as an image file: an indexed PNG, or an animated GIF built up
// frame by frame, both with the surface's sixteen colours (entry 0 showing
// the background colour) and a sharp whole-number enlargement.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "models/reduce.h"
#include "models/surface.h"
#include "replay/expected.h"

struct GifFileType;

namespace gyro::replay {

inline constexpr int largest_scale = 16;
// No image wider or higher is written: readers (libpng among them) refuse
// larger ones unless told otherwise.
inline constexpr std::uint64_t largest_png_side = 1'000'000;

using Palette = std::array<std::uint32_t, 16>;

// The surface's colours as 0xRRGGBB, entry 0 showing the background.
Palette palette_of(const Surface& surface);

// Take over the descriptor and close it.
Status write_png(int descriptor, const Surface& surface, int scale);
Status write_png(int descriptor, const ColourGrid& picture, const Palette& palette, int scale);

class GifAnimation {
 public:
  // Frames last this long, in hundredths of a second; the last one longer,
  // so that the finished figure is seen before a viewer starts again.
  static constexpr int frame_delay = 4;
  static constexpr int last_frame_delay = 500;

  struct Timing {
    int frame_delay = GifAnimation::frame_delay;
    // Whether a viewer starts again after the last frame, for ever.
    bool loop = false;
  };

  // Takes over the descriptor. The palette is the surface's as it is now.
  static Expected<std::unique_ptr<GifAnimation>> open(int descriptor, const Surface& surface, int scale, Timing timing);
  ~GifAnimation();
  GifAnimation(const GifAnimation&) = delete;
  GifAnimation& operator=(const GifAnimation&) = delete;

  // The surface as the next frame: only the rectangle that changed since the
  // frame before is stored, drawn over it.
  Status add_frame(const Surface& surface, bool last);
  // Ends the file and closes it.
  Status finish();

 private:
  GifAnimation(GifFileType* gif, int scale, Timing timing) : gif_(gif), scale_(scale), timing_(timing) {}
  bool put_rectangle(const Surface& surface, int left, int top, int right, int bottom, int delay);

  GifFileType* gif_;
  int scale_;
  Timing timing_;
  bool first_ = true;
  // What the frames so far show; 300 KB, so on the heap with the animation.
  std::array<std::uint8_t, Surface::width * Surface::height> shown_{};
};

// The passes after which frame j (1 to frames) of a drawing of `passes`
// passes is taken: evenly spaced, the last at the end.
constexpr std::uint64_t frame_pass(std::uint64_t j, std::uint64_t frames, std::uint64_t passes) {
  return passes * j / frames;
}

// The same, spaced geometrically from 1 to `passes`: frame j at
// round(passes^(j/frames)), so that the early passes, where the figure
// forms, get as many frames as the late ones, where it fills in.
std::uint64_t geometric_frame_pass(std::uint64_t j, std::uint64_t frames, std::uint64_t passes);

}  // namespace gyro::replay
