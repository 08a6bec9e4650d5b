// The frames a graphics terminal is sent, read back again: the sixel image
// by libsixel's decoder, the kitty payload by libpng or zlib, each equal to
// the frame pixel for pixel.
#include <gtest/gtest.h>
#include <png.h>
#include <sixel/sixel.h>
#include <zlib.h>

#include <cstdlib>
#include <string>

#include "backends/terminal/image_encoders.h"
#include "models/display/terminal_picture.h"

namespace gyro {
namespace {

// A frame with every colour, thin trails and a background of colour 1.
Surface sample_surface() {
  Surface surface;
  surface.reset();
  surface.set_background(1);
  for (int i = 0; i < 640; ++i) {
    surface.put(static_cast<i16>(i), static_cast<i16>(i * 479 / 639), static_cast<i16>(i % 16));
    surface.put(static_cast<i16>(i), 7, static_cast<i16>(1 + i / 40));
  }
  return surface;
}

std::uint32_t decoded_rgb(const unsigned char* palette, int index) {
  const unsigned char* p = palette + 3 * index;
  return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

void expect_sixel_round_trip(const ColourGrid& frame) {
  std::string sixel = sixel_image(frame, standard_palette);
  ASSERT_TRUE(sixel.starts_with("\x1bP")) << sixel.substr(0, 10);
  unsigned char* pixels = nullptr;
  unsigned char* palette = nullptr;
  int width = 0;
  int height = 0;
  int colours = 0;
  ASSERT_EQ(sixel_decode_raw(reinterpret_cast<unsigned char*>(sixel.data()), static_cast<int>(sixel.size()), &pixels,
                             &width, &height, &palette, &colours, nullptr),
            SIXEL_OK);
  ASSERT_EQ(width, frame.width);
  ASSERT_EQ(height, frame.height);
  // The colour numbers exactly, as the palette's entries.
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) wrong += pixels[y * width + x] != frame.at(x, y);
  }
  EXPECT_EQ(wrong, 0);
  // Sixel gives a colour in whole percent of each channel: 0xAA is sent
  // as 67 %, which reads back as 0xAB. Nothing closer can be said in it.
  ASSERT_GE(colours, 16);
  for (int i = 0; i < 16; ++i) {
    const Rgb want = channels(standard_palette[static_cast<std::size_t>(i)]);
    const Rgb got = channels(decoded_rgb(palette, i));
    EXPECT_LE(std::abs(want.red - got.red) + std::abs(want.green - got.green) + std::abs(want.blue - got.blue), 3)
        << "colour " << i;
  }
  std::free(pixels);
  std::free(palette);
}

TEST(TerminalImages, SixelDecodesToTheFrame) {
  const Surface surface = sample_surface();
  expect_sixel_round_trip(frame_colours(surface, {1, 1}));
  expect_sixel_round_trip(frame_colours(surface, {2, 1}));
  expect_sixel_round_trip(frame_colours(surface, {1, 3}));
}

std::string unbase64(const std::string& text) {
  std::string out;
  int bits = 0;
  std::uint32_t value = 0;
  for (const char c : text) {
    int v = -1;
    if (c >= 'A' && c <= 'Z') v = c - 'A';
    if (c >= 'a' && c <= 'z') v = c - 'a' + 26;
    if (c >= '0' && c <= '9') v = c - '0' + 52;
    if (c == '+') v = 62;
    if (c == '/') v = 63;
    if (v < 0) continue;
    value = value << 6 | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>(value >> bits));
    }
  }
  return out;
}

// The payload from the commands: the base64 of every chunk, in order.
std::string payload_of(const std::string& commands, std::string& first_keys) {
  std::string encoded;
  for (std::size_t at = commands.find("\x1b_G"); at != std::string::npos; at = commands.find("\x1b_G", at + 1)) {
    const std::size_t semicolon = commands.find(';', at);
    const std::size_t end = commands.find("\x1b\\", semicolon);
    if (first_keys.empty()) first_keys = commands.substr(at + 3, semicolon - at - 3);
    encoded += commands.substr(semicolon + 1, end - semicolon - 1);
  }
  return unbase64(encoded);
}

struct PngSource {
  const std::string* data;
  std::size_t at = 0;
};

void read_png_bytes(png_structp png, png_bytep out, png_size_t length) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  source->data->copy(reinterpret_cast<char*>(out), length, source->at);
  source->at += length;
}

// RGB rows of a PNG.
std::string png_rgb(const std::string& data, int& width, int& height) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  PngSource source{&data};
  png_set_read_fn(png, &source, read_png_bytes);
  png_read_info(png, info);
  png_set_packing(png);
  png_set_palette_to_rgb(png);
  png_read_update_info(png, info);
  width = static_cast<int>(png_get_image_width(png, info));
  height = static_cast<int>(png_get_image_height(png, info));
  std::string rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, '\0');
  for (int y = 0; y < height; ++y) png_read_row(png, reinterpret_cast<png_bytep>(&rgb[std::size_t(y) * width * 3]), nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return rgb;
}

std::string expected_rgb(const ColourGrid& frame) {
  std::string rgb;
  for (const std::uint8_t c : frame.colours) {
    const Rgb v = channels(standard_palette[c]);
    rgb += {static_cast<char>(v.red), static_cast<char>(v.green), static_cast<char>(v.blue)};
  }
  return rgb;
}

void expect_kitty_round_trip(const KittyPayload& payload, const ColourGrid& frame) {
  std::string keys;
  const std::string data = payload_of(kitty_image_commands(payload, 31), keys);
  EXPECT_NE(keys.find("a=T,i=31,p=1,q=2,C=1,"), std::string::npos) << keys;
  ASSERT_EQ(data, payload.data);
  std::string rgb;
  if (payload.format == "f=100") {
    int width = 0;
    int height = 0;
    rgb = png_rgb(data, width, height);
    ASSERT_EQ(width, frame.width);
    ASSERT_EQ(height, frame.height);
  } else {
    EXPECT_EQ(payload.format, "f=24,o=z,s=" + std::to_string(frame.width) + ",v=" + std::to_string(frame.height));
    uLongf size = static_cast<uLongf>(frame.colours.size() * 3);
    rgb.assign(size, '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(rgb.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
                         static_cast<uLong>(data.size())),
              Z_OK);
    rgb.resize(size);
  }
  EXPECT_TRUE(rgb == expected_rgb(frame));
}

TEST(TerminalImages, KittyPayloadDecodesToTheFrame) {
  const Surface surface = sample_surface();
  for (const PictureFit fit : {PictureFit{1, 1}, PictureFit{2, 1}, PictureFit{1, 3}}) {
    const ColourGrid frame = frame_colours(surface, fit);
    expect_kitty_round_trip(kitty_payload(frame, standard_palette), frame);
  }
}

TEST(TerminalImages, KittyPayloadIsTheSmallerOfTwo) {
  const ColourGrid frame = frame_colours(sample_surface(), {1, 1});
  const KittyPayload chosen = kitty_payload(frame, standard_palette);
  // A frame of one colour compresses to almost nothing either way; the
  // sample's PNG, at half a byte a pixel before compression, wins.
  EXPECT_EQ(chosen.format, "f=100");
  EXPECT_LT(chosen.data.size(), frame.colours.size() / 2);
}

// A frame beyond any terminal's size, or whose colours do not fill it, is
// not encoded at all: nothing is sent, and nothing of its size is held.
TEST(TerminalImages, NoFrameBeyondTheLargestTextAreaIsEncoded) {
  const std::size_t largest = largest_text_area;
  const ColourGrid widest{largest_text_area, 1, std::vector<std::uint8_t>(largest, 2)};
  EXPECT_FALSE(sixel_image(widest, standard_palette).empty());
  EXPECT_FALSE(kitty_payload(widest, standard_palette).data.empty());
  for (const ColourGrid& frame : {ColourGrid{largest_text_area + 1, 1, std::vector<std::uint8_t>(largest + 1, 2)},
                                  ColourGrid{1, largest_text_area + 1, std::vector<std::uint8_t>(largest + 1, 2)},
                                  ColourGrid{100, 100, std::vector<std::uint8_t>(10, 2)}}) {
    EXPECT_EQ(sixel_image(frame, standard_palette), "") << frame.width << "x" << frame.height;
    const KittyPayload payload = kitty_payload(frame, standard_palette);
    EXPECT_EQ(payload.data, "") << frame.width << "x" << frame.height;
    EXPECT_EQ(kitty_image_commands(payload, 31), "") << frame.width << "x" << frame.height;
  }
}

TEST(TerminalImages, Base64) {
  EXPECT_EQ(base64(""), "");
  EXPECT_EQ(base64("f"), "Zg==");
  EXPECT_EQ(base64("fo"), "Zm8=");
  EXPECT_EQ(base64("foo"), "Zm9v");
  EXPECT_EQ(base64("foob"), "Zm9vYg==");
}

}  // namespace
}  // namespace gyro
