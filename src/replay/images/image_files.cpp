/*
 * Encodes pictures as PNG through the shared indexed writer and as animated GIF through giflib,
 * and works out at which passes geometrically spaced frames fall. A GIF is written as it grows:
 * GifAnimation::open puts out the screen size, the palette and the loop mark, add_frame stores
 * what differs from shown_, the copy of the previous frame, and finish closes the file. Frames can
 * be added only between open and finish. An animation dropped without finish is closed by its
 * destructor, and errors are then lost.
 */
#include "replay/images/image_files.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "backends/files/indexed_png.h"
#include "replay/images/temporary_files.h"

namespace gyro::replay {
namespace {

// giflib makes a colour map only for a power of two.
constexpr int colour_count = 16;

// One row of colour numbers, each repeated scale times.
void scale_row(const std::uint8_t* colours, int left, int right, int scale, std::vector<std::uint8_t>& row) {
  // The caller's vector is reused from row to row. The range leaves out right: colours 3 and 5 at
  // scale 2 become 3 3 5 5.
  row.clear();
  for (int x = left; x < right; ++x) row.insert(row.end(), static_cast<std::size_t>(scale), colours[x]);
}

void scale_row(const Surface& surface, int y, int left, int right, int scale, std::vector<std::uint8_t>& row) {
  scale_row(surface.pixels().data() + static_cast<std::size_t>(y) * Surface::width, left, right, scale, row);
}

// The application extension that viewers read as "start again after the
// last frame"; a count of 0 is for ever.
bool put_loop_forever(GifFileType* gif) {
  static const GifByteType application[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
  static const GifByteType forever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof application, application) == GIF_OK &&
         EGifPutExtensionBlock(gif, sizeof forever, forever) == GIF_OK && EGifPutExtensionTrailer(gif) == GIF_OK;
}

// giflib says only "Write failed (disk full?)": the system says why
// (a full disk, the file size limit), right after the failed write.
std::string gif_error_text(int code) {
  // errno is consulted for write failures only; after any other error it may hold something
  // unrelated.
  const bool write_failed = code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_DISK_IS_FULL;
  if (write_failed && errno != 0) return std::strerror(errno);
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "GIF error " + std::to_string(code);
}

}  // namespace

// The gyro:: is needed: an unqualified call would find this function as well.
Palette palette_of(const Surface& surface) { return gyro::palette_of(surface); }

// The PNG writer is shared with the program's own saving of a picture.
Status write_png(int descriptor, const Surface& surface, int scale) {
  if (const auto failure = write_indexed_png(descriptor, surface, scale)) return Failure{*failure};
  return done();
}

Status write_png(int descriptor, const ColourGrid& picture, const Palette& palette, int scale) {
  const IndexedImage image{picture.colours.data(), picture.width, picture.height};
  if (const auto failure = write_indexed_png(descriptor, image, palette, scale)) return Failure{*failure};
  return done();
}

// With 10000 passes and 4 frames, frames 1 to 4 fall at 10, 100, 1000 and 10000. The last is
// returned directly, free of floating-point rounding, which also avoids dividing by zero frames;
// the final min keeps the others from rounding past the end. Early frames can share a pass: with
// 10 passes and 10 frames, frames 2 and 3 both fall at 2.
std::uint64_t geometric_frame_pass(std::uint64_t j, std::uint64_t frames, std::uint64_t passes) {
  if (j >= frames) return passes;
  const double exponent = static_cast<double>(j) / static_cast<double>(frames);
  const auto pass = static_cast<std::uint64_t>(std::llround(std::pow(static_cast<double>(passes), exponent)));
  return std::min(pass, passes);
}

Expected<std::unique_ptr<GifAnimation>> GifAnimation::open(int descriptor, const Surface& surface, int scale,
                                                           Timing timing) {
  int code = 0;
  GifFileType* gif = EGifOpenFileHandle(descriptor, &code);
  if (gif == nullptr) {
    // No animation owns the descriptor yet, and the caller has given it up, so it is closed here.
    close_descriptor(descriptor);
    return Failure{gif_error_text(code)};
  }
  // From here on the animation owns the GIF, and every early return closes it through the
  // destructor.
  std::unique_ptr<GifAnimation> animation{new GifAnimation{gif, scale, timing}};
  GifColorType colours[colour_count];
  for (int c = 0; c < colour_count; ++c) {
    const Rgb rgb = channels(surface.rgb(static_cast<std::uint8_t>(c)));
    colours[c] = {rgb.red, rgb.green, rgb.blue};
  }
  ColorMapObject* map = GifMakeMapObject(colour_count, colours);
  // Frame delays need the 89a format.
  EGifSetGifVersion(gif, true);
  const bool described =
      map != nullptr && EGifPutScreenDesc(gif, Surface::width * scale, Surface::height * scale, 4, 0, map) == GIF_OK;
  // Freed on success and failure alike: giflib keeps its own copy of the map, and freeing a null
  // one does nothing.
  GifFreeMapObject(map);
  // The loop extension has to stand after the screen description and before the first frame.
  if (!described || (timing.loop && !put_loop_forever(gif))) return Failure{gif_error_text(gif->Error)};
  return animation;
}

GifAnimation::~GifAnimation() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

Status GifAnimation::add_frame(const Surface& surface, bool last) {
  // The bounds start inside out, so the first changed pixel sets all four; right and bottom are
  // exclusive. Changes at (10, 5) and (12, 9) give left 10, right 13, top 5, bottom 10. If right
  // is still 0 after the loops, nothing changed.
  int left = Surface::width, top = Surface::height, right = 0, bottom = 0;
  for (int y = 0; y < Surface::height; ++y) {
    for (int x = 0; x < Surface::width; ++x) {
      // In the first frame every pixel counts as changed, since shown_ holds only its initial
      // zeros, which no viewer has drawn.
      if (!first_ && surface.at(x, y) == shown_[static_cast<unsigned>(y * Surface::width + x)]) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  // A frame with nothing new still takes its place in time: one unchanged pixel.
  if (right == 0) left = top = 0, right = bottom = 1;
  first_ = false;
  std::copy(surface.pixels().begin(), surface.pixels().end(), shown_.begin());
  // The last frame gets the longer of the two delays: a timing of 4 becomes 500, one of 600 stays
  // 600.
  if (put_rectangle(surface, left, top, right, bottom,
                    last ? std::max(last_frame_delay, timing_.frame_delay) : timing_.frame_delay))
    return done();
  return Failure{gif_error_text(gif_->Error)};
}

bool GifAnimation::put_rectangle(const Surface& surface, int left, int top, int right, int bottom, int delay) {
  GraphicsControlBlock control{};
  // Each frame stays on screen under the next; without this, storing only the changed rectangle
  // would lose the rest of the picture.
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
  // The control block applies to the image that follows it, so it has to be written first.
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, length, extension) != GIF_OK) return false;
  if (EGifPutImageDesc(gif_, left * scale_, top * scale_, (right - left) * scale_, (bottom - top) * scale_, false,
                       nullptr) != GIF_OK) {
    return false;
  }
  std::vector<std::uint8_t> row;
  for (int y = top; y < bottom; ++y) {
    scale_row(surface, y, left, right, scale_, row);
    // The row is already widened; writing it scale_ times makes each pixel a square, and the lines
    // add up to the height announced above.
    for (int copy = 0; copy < scale_; ++copy) {
      if (EGifPutLine(gif_, row.data(), static_cast<int>(row.size())) != GIF_OK) return false;
    }
  }
  return true;
}

Status GifAnimation::finish() {
  int code = 0;
  const int result = EGifCloseFile(gif_, &code);
  // giflib has released the structure, so the pointer is cleared before the result is looked at,
  // or the destructor would close it again. For the same reason the error comes from code and not
  // from the structure.
  gif_ = nullptr;
  if (result == GIF_OK) return done();
  return Failure{gif_error_text(code)};
}

}  // namespace gyro::replay
