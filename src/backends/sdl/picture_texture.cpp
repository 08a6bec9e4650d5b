#include "backends/sdl/picture_texture.h"

#include <algorithm>
#include <cstring>

namespace gyro {

bool PictureTexture::sdl_failed(const char* what) {
  failure_ = std::string{what} + ": " + SDL_GetError();
  return false;
}

bool PictureTexture::make(SDL_Window* window, SDL_Renderer* renderer) {
  window_ = window;
  renderer_ = renderer;
  frame_->fill(0);
  colours_.fill(0);  // black until the first present
  background_ = -1;
  return settle_renderer();
}

// The renderer keeps the surface's shape; the texture is made in the format
// that suits it.
bool PictureTexture::settle_renderer() {
  if (SDL_RenderSetLogicalSize(renderer_, Surface::width, Surface::height) != 0) {
    return sdl_failed("cannot scale the renderer");
  }
  format_ = texture_format();
  SDL_RendererInfo info;
  software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && std::strcmp(info.name, "software") == 0;
  return make_texture();
}

void PictureTexture::destroy() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
}

void PictureTexture::forget() {
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
}

// The software renderer stretches a texture pixel by pixel through a
// general scaler; at a whole-number scale the upload widens each pixel
// itself, far cheaper, and the renderer then copies row by row. A GPU
// stretches for free, so its texture stays at the surface's size.
int PictureTexture::wanted_scale() const {
  if (!software_) return 1;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return 1;
  return std::max(1, std::min(w / Surface::width, h / Surface::height));
}

bool PictureTexture::make_texture() {
  scale_ = wanted_scale();
  texture_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, Surface::width * scale_,
                               Surface::height * scale_);
  if (texture_ == nullptr) return sdl_failed("cannot create the texture");
  map_colours();
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  return true;
}

// The window's own 32-bit format when the renderer takes it: the software
// renderer then stretches without converting, a third faster under X.
Uint32 PictureTexture::texture_format() const {
  const Uint32 native = SDL_GetWindowPixelFormat(window_);
  SDL_RendererInfo info;
  if (native != SDL_PIXELFORMAT_UNKNOWN && SDL_BYTESPERPIXEL(native) == 4 && !SDL_ISPIXELFORMAT_INDEXED(native) &&
      SDL_GetRendererInfo(renderer_, &info) == 0) {
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
      if (info.texture_formats[i] == native) return native;
    }
  }
  return SDL_PIXELFORMAT_ARGB8888;
}

void PictureTexture::take(const Surface& surface) {
  *frame_ = surface.pixels();
  if (surface.background() == background_) return;
  Colours colours;
  for (std::uint8_t c = 0; c < 16; ++c) colours[c] = surface.rgb(c);
  take_colours(colours, surface.background());
}

void PictureTexture::take_colours(const Colours& colours, int background) {
  colours_ = colours;
  background_ = background;
  map_colours();
}

// The sixteen colours as texture pixels: remade when the background
// changes, so that a present is a plain table lookup per pixel.
void PictureTexture::map_colours() {
  SDL_PixelFormat* format = SDL_AllocFormat(format_);
  for (std::size_t c = 0; c < 16; ++c) {
    const Rgb rgb = channels(colours_[c]);
    lut_[c] = format != nullptr ? SDL_MapRGBA(format, rgb.red, rgb.green, rgb.blue, 255) : 0xFF000000u | colours_[c];
  }
  if (format != nullptr) SDL_FreeFormat(format);
}

bool PictureTexture::upload() {
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return sdl_failed("cannot lock the texture");
  const std::uint8_t* from = frame_->data();
  auto* row = static_cast<unsigned char*>(pixels);
  const auto row_bytes = static_cast<std::size_t>(Surface::width * scale_) * sizeof(std::uint32_t);
  for (int y = 0; y < Surface::height; ++y) {
    auto* to = reinterpret_cast<std::uint32_t*>(row);
    if (scale_ == 1) {
      for (int x = 0; x < Surface::width; ++x) to[x] = lut_[from[x] & 0x0Fu];
    } else {
      for (int x = 0; x < Surface::width; ++x) std::fill_n(to + x * scale_, scale_, lut_[from[x] & 0x0Fu]);
    }
    for (int copy = 1; copy < scale_; ++copy) std::memcpy(row + copy * pitch, row, row_bytes);
    row += pitch * scale_;
    from += Surface::width;
  }
  SDL_UnlockTexture(texture_);
  return true;
}

bool PictureTexture::fit() {
  if (wanted_scale() == scale_) return true;
  destroy();
  return make_texture() && upload();
}

bool PictureTexture::reset() {
  destroy();
  if (!settle_renderer() || !upload()) {
    note_trouble();
    return false;
  }
  return true;
}

void PictureTexture::redraw() {
  // Bars only where the picture leaves room: clearing a window that the
  // picture covers whole would be one more full-window write per frame.
  if (!picture_fills_window()) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
  }
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

bool PictureTexture::picture_fills_window() const {
  int w = 0, h = 0;
  return SDL_GetRendererOutputSize(renderer_, &w, &h) == 0 && w == Surface::width * scale_ &&
         h == Surface::height * scale_;
}

void PictureTexture::note_trouble() {
  if (trouble_.empty()) trouble_ = failure_;
}

}  // namespace gyro
