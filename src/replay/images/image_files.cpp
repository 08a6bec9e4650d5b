#include "replay/images/image_files.h"

#include <gif_lib.h>
#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include "replay/images/temporary_files.h"

namespace gyro::replay {
namespace {

constexpr int colour_count = 16;

static_assert(largest_png_side == PNG_USER_WIDTH_MAX && largest_png_side == PNG_USER_HEIGHT_MAX);

// One row of colour numbers, each repeated scale times.
void scale_row(const std::uint8_t* colours, int left, int right, int scale, std::vector<std::uint8_t>& row) {
  row.clear();
  for (int x = left; x < right; ++x) row.insert(row.end(), static_cast<std::size_t>(scale), colours[x]);
}

void scale_row(const Surface& surface, int y, int left, int right, int scale, std::vector<std::uint8_t>& row) {
  scale_row(surface.pixels().data() + static_cast<std::size_t>(y) * Surface::width, left, right, scale, row);
}

// Colour numbers row by row, without a copy of the surface's.
struct Rows {
  const std::uint8_t* colours;
  int width;
  int height;
  const std::uint8_t* row(int y) const {
    return colours + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
  }
};

// Two colour numbers to a byte, the left one in the high half; an odd last
// one with 0 beside it.
void pack_nibbles(const std::vector<std::uint8_t>& colours, std::vector<png_byte>& packed) {
  packed.assign((colours.size() + 1) / 2, 0);
  for (std::size_t i = 0; i < colours.size(); ++i) {
    packed[i / 2] = static_cast<png_byte>(packed[i / 2] | (i % 2 == 0 ? colours[i] << 4 : colours[i]));
  }
}

// Everything libpng does after set-up, in a function of its own: a libpng
// error jumps back to the setjmp here, and no C++ object with a destructor
// may be skipped by that jump.
bool write_png_rows(png_structp png, png_infop info, const Rows& rows, const Palette& colour_table, int scale,
                    std::vector<std::uint8_t>& colours, std::vector<png_byte>& packed) {
  if (setjmp(png_jmpbuf(png))) return false;
  const auto width = static_cast<png_uint_32>(rows.width * scale);
  const auto height = static_cast<png_uint_32>(rows.height * scale);
  png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[colour_count];
  for (int c = 0; c < colour_count; ++c) {
    const Rgb rgb = channels(colour_table[static_cast<std::size_t>(c)]);
    palette[c] = {rgb.red, rgb.green, rgb.blue};
  }
  png_set_PLTE(png, info, palette, colour_count);
  png_write_info(png, info);
  for (int y = 0; y < rows.height; ++y) {
    scale_row(rows.row(y), 0, rows.width, scale, colours);
    pack_nibbles(colours, packed);
    for (int copy = 0; copy < scale; ++copy) png_write_row(png, packed.data());
  }
  png_write_end(png, info);
  return true;
}

// libpng's own error handler would print the message; this one keeps it for
// the caller's one-line report, then jumps back as libpng requires.
void keep_png_error(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}
void ignore_png_warning(png_structp, png_const_charp) {}

// libpng's own writer says only "Write Error": this one says why (a full
// disk, the file size limit).
void write_png_data(png_structp png, png_bytep data, png_size_t length) {
  auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
  if (std::fwrite(data, 1, length, file) != length) png_error(png, std::strerror(errno));
}
void flush_png_data(png_structp png) { std::fflush(static_cast<std::FILE*>(png_get_io_ptr(png))); }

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
  const bool write_failed = code == E_GIF_ERR_WRITE_FAILED || code == E_GIF_ERR_DISK_IS_FULL;
  if (write_failed && errno != 0) return std::strerror(errno);
  const char* text = GifErrorString(code);
  return text != nullptr ? text : "GIF error " + std::to_string(code);
}

Status write_rows(int descriptor, const Rows& rows, const Palette& colour_table, int scale) {
  const Expected<std::FILE*> stream = write_stream(descriptor);
  if (!stream) return stream.error();
  std::FILE* file = *stream;
  std::string png_message;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &png_message, keep_png_error, ignore_png_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<std::uint8_t> colours;
  std::vector<png_byte> packed;
  bool written = false;
  if (info != nullptr) {
    png_set_write_fn(png, file, write_png_data, flush_png_data);
    written = write_png_rows(png, info, rows, colour_table, scale, colours, packed);
  }
  png_destroy_write_struct(&png, &info);
  // A write error may only show when the buffered rest is written.
  const bool flushed = std::fflush(file) == 0;
  const int flush_error = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written) return Failure{png_message.empty() ? std::string{"libpng: out of memory"} : png_message};
  if (!flushed || !closed) return Failure{std::strerror(flushed ? errno : flush_error)};
  return done();
}

}  // namespace

Palette palette_of(const Surface& surface) {
  Palette palette{};
  for (std::size_t c = 0; c < palette.size(); ++c) palette[c] = surface.rgb(static_cast<std::uint8_t>(c));
  return palette;
}

Status write_png(int descriptor, const Surface& surface, int scale) {
  return write_rows(descriptor, {surface.pixels().data(), Surface::width, Surface::height}, palette_of(surface), scale);
}

Status write_png(int descriptor, const ColourGrid& picture, const Palette& palette, int scale) {
  return write_rows(descriptor, {picture.colours.data(), picture.width, picture.height}, palette, scale);
}

Expected<std::unique_ptr<GifAnimation>> GifAnimation::open(int descriptor, const Surface& surface, int scale,
                                                           Timing timing) {
  int code = 0;
  GifFileType* gif = EGifOpenFileHandle(descriptor, &code);
  if (gif == nullptr) {
    close_descriptor(descriptor);
    return Failure{gif_error_text(code)};
  }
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
  GifFreeMapObject(map);
  if (!described || (timing.loop && !put_loop_forever(gif))) return Failure{gif_error_text(gif->Error)};
  return animation;
}

GifAnimation::~GifAnimation() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

Status GifAnimation::add_frame(const Surface& surface, bool last) {
  int left = Surface::width, top = Surface::height, right = 0, bottom = 0;
  for (int y = 0; y < Surface::height; ++y) {
    for (int x = 0; x < Surface::width; ++x) {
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
  if (put_rectangle(surface, left, top, right, bottom,
                    last ? std::max(last_frame_delay, timing_.frame_delay) : timing_.frame_delay))
    return done();
  return Failure{gif_error_text(gif_->Error)};
}

bool GifAnimation::put_rectangle(const Surface& surface, int left, int top, int right, int bottom, int delay) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const auto length = static_cast<int>(EGifGCBToExtension(&control, extension));
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, length, extension) != GIF_OK) return false;
  if (EGifPutImageDesc(gif_, left * scale_, top * scale_, (right - left) * scale_, (bottom - top) * scale_, false,
                       nullptr) != GIF_OK) {
    return false;
  }
  std::vector<std::uint8_t> row;
  for (int y = top; y < bottom; ++y) {
    scale_row(surface, y, left, right, scale_, row);
    for (int copy = 0; copy < scale_; ++copy) {
      if (EGifPutLine(gif_, row.data(), static_cast<int>(row.size())) != GIF_OK) return false;
    }
  }
  return true;
}

Status GifAnimation::finish() {
  int code = 0;
  const int result = EGifCloseFile(gif_, &code);
  gif_ = nullptr;
  if (result == GIF_OK) return done();
  return Failure{gif_error_text(code)};
}

}  // namespace gyro::replay
