/*
 * Hands the encoder a callback that writes its bytes to the descriptor; a surface goes the same
 * way, as its pixels and palette.
 */
#include "backends/files/indexed_png.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "backends/posix/write_all.h"

namespace gyro {

std::optional<std::string> write_indexed_png(int descriptor, const IndexedImage& image, const Palette& palette,
                                             int scale) {
  std::optional<std::string> failure;
  // The callback can return only true or false, so the reason for a failed write is kept in
  // failure.
  const auto write_whole = [&](const std::uint8_t* bytes, std::size_t size) {
    const Written written = write_all(descriptor, {reinterpret_cast<const char*>(bytes), size});
    if (!written.whole()) failure = std::strerror(written.error);
    return written.whole();
  };
  encode_indexed_png(image, palette, scale, write_whole);
  // close comes first in the test so that it runs after a failed write too; its own error counts
  // only when no write failed before it.
  if (close(descriptor) != 0 && !failure) failure = std::strerror(errno);
  return failure;
}

std::optional<std::string> write_indexed_png(int descriptor, const Surface& surface, int scale) {
  return write_indexed_png(descriptor, {surface.pixels().data(), Surface::width, Surface::height},
                           palette_of(surface), scale);
}

}  // namespace gyro
