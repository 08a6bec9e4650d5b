// Build helper for the package's icon: takes a picture written by
// gyroglyphicon-render and keeps a SIZE x SIZE square centred on the figure,
// as a round badge: the picture inside the circle the square holds, its own
// background colour behind the figure as in the window, and transparency
// outside, so the icon sits on any panel or menu.
//
//   square_icon PICTURE.png ICON.png SIZE
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

struct Rgba {
  std::uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;  // row by row, from the top left

  Rgba at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

struct Box {
  int left, top, right, bottom;  // inclusive
};

std::optional<Image> read_png(const char* path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path)) {
    std::fprintf(stderr, "square_icon: %s: %s\n", path, png.message);
    return std::nullopt;
  }
  png.format = PNG_FORMAT_RGBA;
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(PNG_IMAGE_SIZE(png) / sizeof(Rgba));
  if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "square_icon: %s: %s\n", path, png.message);
    png_image_free(&png);
    return std::nullopt;
  }
  return image;
}

bool write_png(const char* path, const Image& image) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  if (!png_image_write_to_file(&png, path, 0, image.pixels.data(), 0, nullptr)) {
    std::fprintf(stderr, "square_icon: %s: %s\n", path, png.message);
    return false;
  }
  return true;
}

std::optional<Box> figure_bounds(const Image& image, Rgba background) {
  std::optional<Box> box;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.at(x, y) == background) continue;
      if (!box) box = Box{x, y, x, y};
      box->left = std::min(box->left, x);
      box->right = std::max(box->right, x);
      box->top = std::min(box->top, y);
      box->bottom = std::max(box->bottom, y);
    }
  }
  return box;
}

// The square's origin along one axis: centred on the figure, kept inside the picture.
int square_start(int low, int high, int size, int extent) {
  const int centred = (low + high + 1 - size) / 2;
  return std::clamp(centred, 0, extent - size);
}

bool inside_circle(int x, int y, int size) {
  const double radius = size / 2.0;
  const double dx = x + 0.5 - radius;
  const double dy = y + 0.5 - radius;
  return dx * dx + dy * dy <= radius * radius;
}

Image round_badge(const Image& image, const Box& figure, int size) {
  const int left = square_start(figure.left, figure.right, size, image.width);
  const int top = square_start(figure.top, figure.bottom, size, image.height);
  Image icon;
  icon.width = size;
  icon.height = size;
  icon.pixels.reserve(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      icon.pixels.push_back(inside_circle(x, y, size) ? image.at(left + x, top + y) : Rgba{0, 0, 0, 0});
    }
  }
  return icon;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: square_icon PICTURE.png ICON.png SIZE\n");
    return 2;
  }
  const int size = std::atoi(argv[3]);
  const std::optional<Image> picture = read_png(argv[1]);
  if (!picture) return 1;
  if (size < 1 || size > picture->width || size > picture->height) {
    std::fprintf(stderr, "square_icon: %s: no %d x %d square fits in %d x %d\n", argv[1], size, size,
                 picture->width, picture->height);
    return 1;
  }
  const Rgba background = picture->at(0, 0);
  const std::optional<Box> figure = figure_bounds(*picture, background);
  if (!figure) {
    std::fprintf(stderr, "square_icon: %s: nothing drawn\n", argv[1]);
    return 1;
  }
  if (figure->right - figure->left >= size || figure->bottom - figure->top >= size) {
    std::fprintf(stderr, "square_icon: %s: the figure is larger than %d x %d\n", argv[1], size, size);
    return 1;
  }
  return write_png(argv[2], round_badge(*picture, *figure, size)) ? 0 : 1;
}
