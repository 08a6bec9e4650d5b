#pragma once
// The picture in the renderer: the surface's colour numbers kept, turned
// through the sixteen colours into a streaming texture at a whole-number
// scale, and shown with sharp pixels, 4:3 with black bars when the window
// is not.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <SDL_render.h>
#include <SDL_video.h>

#include "models/display/changed_region.h"
#include "models/surface.h"

namespace gyro {

using Frame = std::array<std::uint8_t, Surface::width * Surface::height>;
using Colours = std::array<std::uint32_t, 16>;  // 0xRRGGBB

class PictureTexture {
 public:
  // On the window's renderer, the frame black until the first present;
  // false with failure() when the renderer or the texture would not.
  bool make(SDL_Window* window, SDL_Renderer* renderer);
  void destroy();
  // Left as it is: the display went away, and freeing it would talk to it.
  void forget();
  bool made() const { return texture_ != nullptr; }
  // Behind the software renderer (a GL context belongs to one thread).
  bool software() const { return software_; }

  // The surface's colour numbers, and its colours when its background
  // changed.
  void take(const Surface& surface);
  // What the presenter swaps its frame with.
  std::unique_ptr<Frame>& frame() { return frame_; }
  int background() const { return background_; }
  const Colours& colours() const { return colours_; }
  void take_colours(const Colours& colours, int background);

  // The kept colour numbers into the texture.
  bool upload();
  // Only the kept colour numbers in `changes`, or all of them when the
  // texture is not yet theirs as now mapped; what it uploaded, or nullopt
  // when the texture would not take them.
  std::optional<std::vector<Region>> upload(std::vector<Region> changes);
  // After a resize, a texture of the new whole-number scale.
  bool fit();
  // After a lost device: a texture made anew from the kept colour numbers.
  bool reset();
  void redraw();
  // Only `regions` (in surface pixels) shown again, when the picture fills
  // the window at its whole-number scale, so that the rest of the window is
  // as the last present left it; else all of it.
  void redraw(const std::vector<Region>& regions);

  // Why the last step failed.
  const std::string& failure() const { return failure_; }
  // The picture could not be shown any more: the run goes on with the
  // window as it is, and the user hears why at its end (the first failure:
  // those after it mostly follow from it).
  void note_trouble();
  const std::string& trouble() const { return trouble_; }
  void clear_trouble() { trouble_.clear(); }

 private:
  bool sdl_failed(const char* what);
  bool settle_renderer();
  bool make_texture();
  Uint32 texture_format() const;
  int wanted_scale() const;
  void map_colours();
  bool picture_fills_window() const;
  bool upload_region(const Region& region);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  Uint32 format_ = SDL_PIXELFORMAT_ARGB8888;
  bool software_ = false;
  int scale_ = 1;  // texture pixels per surface pixel, each way
  std::unique_ptr<Frame> frame_ = std::make_unique<Frame>();  // shown, or being shown
  bool texture_holds_frame_ = false;  // as the colours are now mapped
  Colours colours_{};
  int background_ = -1;
  std::array<std::uint32_t, 16> lut_{};  // in the texture's format
  std::string failure_;
  std::string trouble_;
};

}  // namespace gyro
