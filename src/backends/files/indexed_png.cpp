#include "backends/files/indexed_png.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gyro {

std::optional<std::string> write_indexed_png(int descriptor, const IndexedImage& image, const Palette& palette,
                                             int scale) {
  std::optional<std::string> failure;
  const auto write_whole = [&](const std::uint8_t* bytes, std::size_t size) {
    while (size > 0) {
      const ssize_t n = write(descriptor, bytes, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        failure = std::strerror(n < 0 ? errno : EIO);
        return false;
      }
      bytes += n;
      size -= static_cast<std::size_t>(n);
    }
    return true;
  };
  encode_indexed_png(image, palette, scale, write_whole);
  if (close(descriptor) != 0 && !failure) failure = std::strerror(errno);
  return failure;
}

std::optional<std::string> write_indexed_png(int descriptor, const Surface& surface, int scale) {
  return write_indexed_png(descriptor, {surface.pixels().data(), Surface::width, Surface::height},
                           palette_of(surface), scale);
}

}  // namespace gyro
