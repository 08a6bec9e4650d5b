#include "backends/files/indexed_png.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace gyro {
namespace {

constexpr int colour_count = 16;

// One row of colour numbers, each repeated scale times.
void scale_row(const std::uint8_t* colours, int width, int scale, std::vector<std::uint8_t>& row) {
  row.clear();
  for (int x = 0; x < width; ++x) row.insert(row.end(), static_cast<std::size_t>(scale), colours[x]);
}

const std::uint8_t* row_of(const IndexedImage& image, int y) {
  return image.colours + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width);
}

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
bool write_png_rows(png_structp png, png_infop info, const IndexedImage& image, const Palette& colour_table,
                    int scale, std::vector<std::uint8_t>& colours, std::vector<png_byte>& packed) {
  if (setjmp(png_jmpbuf(png))) return false;
  const auto width = static_cast<png_uint_32>(image.width * scale);
  const auto height = static_cast<png_uint_32>(image.height * scale);
  png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color palette[colour_count];
  for (int c = 0; c < colour_count; ++c) {
    const Rgb rgb = channels(colour_table[static_cast<std::size_t>(c)]);
    palette[c] = {rgb.red, rgb.green, rgb.blue};
  }
  png_set_PLTE(png, info, palette, colour_count);
  png_write_info(png, info);
  for (int y = 0; y < image.height; ++y) {
    scale_row(row_of(image, y), image.width, scale, colours);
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

}  // namespace

Palette palette_of(const Surface& surface) {
  Palette palette{};
  for (std::size_t c = 0; c < palette.size(); ++c) palette[c] = surface.rgb(static_cast<std::uint8_t>(c));
  return palette;
}

std::optional<std::string> write_indexed_png(int descriptor, const IndexedImage& image, const Palette& palette,
                                             int scale) {
  std::FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    const int error = errno;
    close(descriptor);
    return std::strerror(error);
  }
  std::string png_message;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &png_message, keep_png_error, ignore_png_warning);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  std::vector<std::uint8_t> colours;
  std::vector<png_byte> packed;
  bool written = false;
  if (info != nullptr) {
    png_set_write_fn(png, file, write_png_data, flush_png_data);
    written = write_png_rows(png, info, image, palette, scale, colours, packed);
  }
  png_destroy_write_struct(&png, &info);
  // A write error may only show when the buffered rest is written.
  const bool flushed = std::fflush(file) == 0;
  const int flush_error = errno;
  const bool closed = std::fclose(file) == 0;
  if (!written) return png_message.empty() ? std::string{"libpng: out of memory"} : png_message;
  if (!flushed || !closed) return std::strerror(flushed ? errno : flush_error);
  return std::nullopt;
}

std::optional<std::string> write_indexed_png(int descriptor, const Surface& surface, int scale) {
  return write_indexed_png(descriptor, {surface.pixels().data(), Surface::width, Surface::height},
                           palette_of(surface), scale);
}

}  // namespace gyro
