// The program's own PNG encoder read back by the libraries everyone else
// reads PNG files with: zlib inflates its streams to what went in, libpng
// reads its files to the same colour numbers and palette; and the same
// picture always gives the same bytes.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "models/files/indexed_png.h"

namespace gyro {
namespace {

// The 16 spare bytes let a stream that inflates to slightly too much come back longer than
// expected, so the caller's comparison shows it; anything larger makes uncompress fail for lack of
// room.
std::vector<std::uint8_t> inflated(const std::vector<std::uint8_t>& stream, std::size_t expected_size) {
  std::vector<std::uint8_t> out(expected_size + 16);
  // Goes in as the room available and comes out as the number of bytes written.
  uLongf size = static_cast<uLongf>(out.size());
  const int result = uncompress(out.data(), &size, stream.data(), static_cast<uLong>(stream.size()));
  EXPECT_EQ(result, Z_OK) << "zlib could not inflate it";
  // A failure yields an empty vector, which would equal the empty case's input; there only the
  // check above reports it.
  out.resize(result == Z_OK ? size : 0);
  return out;
}

// compressBound gives the worst-case size, so compress2 has enough room at level 6, the level zlib
// uses by default.
std::vector<std::uint8_t> zlib_default_level(const std::vector<std::uint8_t>& input) {
  std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(input.size())));
  uLongf size = static_cast<uLongf>(out.size());
  compress2(out.data(), &size, input.data(), static_cast<uLong>(input.size()), 6);
  out.resize(size);
  return out;
}

TEST(ZlibStream, InflatesToWhatWentInWhateverItHolds) {
  // A fixed seed gives the same inputs on every run, so a failing case can be repeated.
  std::mt19937 random{7};
  struct Case {
    const char* name;
    std::vector<std::uint8_t> input;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}});
  cases.push_back({"one_byte", {42}});
  cases.push_back({"zeros", std::vector<std::uint8_t>(300'000, 0)});
  std::vector<std::uint8_t> noise(200'000);
  for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random());
  cases.push_back({"noise", noise});
  std::vector<std::uint8_t> sparse(400'000, 0);
  // Multiplying 0 to 15 by 17 repeats the four bits in both halves of the byte: 5 becomes 85, or
  // 0x55. Positions may repeat, so 3000 is an upper limit on the bytes changed.
  for (int i = 0; i < 3000; ++i) sparse[random() % sparse.size()] = static_cast<std::uint8_t>(random() % 16 * 17);
  cases.push_back({"sparse", sparse});
  std::vector<std::uint8_t> patterns;
  // The nine-byte pattern moves up by one every 5000 bytes, so old matches stop fitting: at i =
  // 5000 the index is 5, and 'c' + 1 gives 'd'. The largest shift is 19, which still fits a byte.
  for (int i = 0; i < 100'000; ++i) patterns.push_back(static_cast<std::uint8_t>("abcabcabd"[i % 9] + i / 5000));
  cases.push_back({"patterns", patterns});
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> stream = zlib_compressed(c.input.data(), c.input.size());
    EXPECT_EQ(inflated(stream, c.input.size()), c.input) << c.name;
  }
}

TEST(ZlibStream, CompressesAboutAsWellAsZlibsDefaultLevel) {
  std::mt19937 random{11};
  std::vector<std::uint8_t> sparse(160'000, 0);
  for (int i = 0; i < 20'000; ++i) sparse[random() % sparse.size()] = static_cast<std::uint8_t>(random() % 16);
  const double ours = static_cast<double>(zlib_compressed(sparse.data(), sparse.size()).size());
  const double theirs = static_cast<double>(zlib_default_level(sparse).size());
  // Only an upper limit: against 10000 bytes from zlib, anything below 11000 passes.
  EXPECT_LT(ours, theirs * 1.10) << ours << " bytes against zlib's " << theirs;
}

// The zero sizes double as the sign of a failed read, which the callers' ASSERTs on width and
// height catch before any index is used.
struct ReadBack {
  int width = 0;
  int height = 0;
  int bit_depth = 0;
  int colour_type = 0;
  std::vector<std::uint32_t> palette;
  std::vector<std::uint8_t> indices;
};

ReadBack read_with_libpng(const std::vector<std::uint8_t>& file) {
  ReadBack back;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  // The simplified API reads colour-mapped files as their indices.
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return back;
  // Must be set before the two size macros, which calculate from it: three bytes per palette entry
  // and one byte per pixel, whatever the depth in the file.
  image.format = PNG_FORMAT_RGB_COLORMAP;
  std::vector<std::uint8_t> colormap(PNG_IMAGE_COLORMAP_SIZE(image));
  back.indices.resize(PNG_IMAGE_SIZE(image));
  // The indices are already resized here, so a failure returns a fresh, empty result instead of
  // back.
  if (!png_image_finish_read(&image, nullptr, back.indices.data(), 0, colormap.data())) return {};
  back.width = static_cast<int>(image.width);
  back.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < colormap.size() && back.palette.size() < image.colormap_entries; i += 3) {
    back.palette.push_back(std::uint32_t{colormap[i]} << 16 | std::uint32_t{colormap[i + 1]} << 8 | colormap[i + 2]);
  }
  // The header as written, for the kind of file.
  back.bit_depth = file[24];
  // Eight signature bytes, four of length, four of chunk type and four each for width and height
  // put the depth at offset 24 and the colour type at 25.
  back.colour_type = file[25];
  return back;
}

Surface sample_surface() {
  Surface surface;
  surface.reset();
  // Not 0, so that palette entry 0 has to differ from its standard place for the test to pass.
  surface.set_background(5);
  for (int i = 0; i < 4000; ++i) {
    // The remainders keep points on the 640 x 480 surface and use all 16 colours: i = 100 gives
    // (60, 340) in colour 4. After 1920 steps the same points return with the same colours.
    surface.put(static_cast<i16>(i * 7 % 640), static_cast<i16>(i * 13 % 480), static_cast<i16>(i % 16));
  }
  return surface;
}

TEST(IndexedPng, LibpngReadsTheColourNumbersAndThePalette) {
  const Surface surface = sample_surface();
  const ReadBack back = read_with_libpng(indexed_png_bytes(surface));
  ASSERT_EQ(back.width, 640);
  ASSERT_EQ(back.height, 480);
  EXPECT_EQ(back.bit_depth, 4);
  EXPECT_EQ(back.colour_type, 3);
  ASSERT_EQ(back.palette.size(), 16u);
  EXPECT_EQ(back.palette[0], standard_palette[5]) << "entry 0 shows the background";
  for (std::size_t c = 1; c < 16; ++c) EXPECT_EQ(back.palette[c], standard_palette[c]);
  EXPECT_EQ(back.indices, std::vector<std::uint8_t>(surface.pixels().begin(), surface.pixels().end()));
}

TEST(IndexedPng, AnOddWidthScaledUpReadsBackPixelForPixel) {
  // All colours differ, so a swapped or shifted pixel shows. Scaled by 3, a row has 15 pixels, an
  // odd number that at four bits each leaves the last byte half used.
  const std::vector<std::uint8_t> colours = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};  // 5 x 3
  std::vector<std::uint8_t> file;
  ASSERT_TRUE(encode_indexed_png({colours.data(), 5, 3}, standard_palette, 3,
                                 [&](const std::uint8_t* bytes, std::size_t size) {
                                   file.insert(file.end(), bytes, bytes + size);
                                   return true;
                                 }));
  const ReadBack back = read_with_libpng(file);
  ASSERT_EQ(back.width, 15);
  ASSERT_EQ(back.height, 9);
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 15; ++x) {
      // Each source pixel covers a 3 x 3 block: (7, 4) comes from column 2 of row 1, index 7,
      // colour 8.
      EXPECT_EQ(back.indices[static_cast<std::size_t>(y * 15 + x)], colours[static_cast<std::size_t>(y / 3 * 5 + x / 3)])
          << x << "," << y;
    }
  }
}

TEST(IndexedPng, TheSamePictureIsTheSameBytesAndASinkThatFailsEndsIt) {
  EXPECT_EQ(indexed_png_bytes(sample_surface()), indexed_png_bytes(sample_surface()));
  int calls = 0;
  const Surface surface = sample_surface();
  // The sink accepts two pieces and refuses the third, so the encoder must return false and stop
  // calling it.
  EXPECT_FALSE(encode_indexed_png({surface.pixels().data(), 640, 480}, palette_of(surface), 1,
                                  [&](const std::uint8_t*, std::size_t) { return ++calls < 3; }));
  EXPECT_EQ(calls, 3) << "nothing more after the failed piece";
}

}  // namespace
}  // namespace gyro
