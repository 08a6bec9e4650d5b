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
  texture_holds_frame_ = false;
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
  texture_holds_frame_ = false;
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
}

void PictureTexture::forget() {
  texture_holds_frame_ = false;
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
  texture_holds_frame_ = false;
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

bool PictureTexture::upload() { return upload_region({0, 0, Surface::width, Surface::height}); }

std::optional<std::vector<Region>> PictureTexture::upload(std::vector<Region> changes) {
  if (!texture_holds_frame_) changes.assign(1, Region{0, 0, Surface::width, Surface::height});
  for (const Region& region : changes) {
    if (!upload_region(region)) return std::nullopt;
  }
  return changes;
}

bool PictureTexture::upload_region(const Region& region) {
  const SDL_Rect area{region.x * scale_, region.y * scale_, region.width * scale_, region.height * scale_};
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, &area, &pixels, &pitch) != 0) {
    texture_holds_frame_ = false;
    return sdl_failed("cannot lock the texture");
  }
  const auto first = static_cast<std::size_t>(region.y * Surface::width + region.x);
  const std::uint8_t* from = frame_->data() + first;
  auto* row = static_cast<unsigned char*>(pixels);
  const auto row_bytes = static_cast<std::size_t>(region.width * scale_) * sizeof(std::uint32_t);
  for (int y = 0; y < region.height; ++y) {
    auto* to = reinterpret_cast<std::uint32_t*>(row);
    if (scale_ == 1) {
      for (int x = 0; x < region.width; ++x) to[x] = lut_[from[x] & 0x0Fu];
    } else {
      for (int x = 0; x < region.width; ++x) std::fill_n(to + x * scale_, scale_, lut_[from[x] & 0x0Fu]);
    }
    for (int copy = 1; copy < scale_; ++copy) std::memcpy(row + copy * pitch, row, row_bytes);
    row += pitch * scale_;
    from += Surface::width;
  }
  SDL_UnlockTexture(texture_);
  if (region.width == Surface::width && region.height == Surface::height) texture_holds_frame_ = true;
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

void PictureTexture::redraw(const std::vector<Region>& regions) {
  // Only the software renderer draws into the window's own pixels, which
  // keep what the last present showed; a GPU's back buffer does not.
  if (!software_ || !picture_fills_window()) return redraw();
  std::vector<SDL_Rect> shown;
  shown.reserve(regions.size());
  for (const Region& region : regions) {
    const SDL_Rect from{region.x * scale_, region.y * scale_, region.width * scale_, region.height * scale_};
    const SDL_Rect to{region.x, region.y, region.width, region.height};  // in the renderer's logical size
    SDL_RenderCopy(renderer_, texture_, &from, &to);
    shown.push_back(from);  // the texture's pixels are the window's
  }
  // The software renderer's present sends the whole window to the X server;
  // its target is the window's surface, so only the copied parts need go.
  if (SDL_RenderFlush(renderer_) != 0 ||
      SDL_UpdateWindowSurfaceRects(window_, shown.data(), static_cast<int>(shown.size())) != 0) {
    SDL_RenderPresent(renderer_);
  }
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
