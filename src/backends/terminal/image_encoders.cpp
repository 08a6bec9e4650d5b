/*
 * Turns a grid of colour numbers into the bytes of a terminal image. One path hands the pixels to
 * libsixel; the other compresses the frame as PNG and as raw RGB side by side, keeps one result,
 * and later wraps it as base64 in kitty escape sequences. Both paths refuse a frame that fails the
 * same size check. Failures of the libraries come back as empty data, which the kitty command
 * builder turns into no output. The helpers share no state, so two encoders can read one frame at
 * once.
 */
#include "backends/terminal/image_encoders.h"

#include <png.h>
#include <sixel/sixel.h>
#include <zlib.h>

#include <cstring>
#include <future>
#include <vector>

#include "models/display/terminal_picture.h"

namespace gyro {
namespace {

// Called by libsixel with each run of finished bytes; priv is the string given to
// sixel_output_new, so the pieces gather there in order.
int sixel_write(char* data, int size, void* priv) {
  static_cast<std::string*>(priv)->append(data, static_cast<std::size_t>(size));
  return size;
}

// Fast over small: the frames follow each other at up to 30 a second.
constexpr int compression_level = Z_BEST_SPEED;

void png_append(png_structp png, png_bytep data, png_size_t length) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}
// Has to exist although it does nothing: given a null flush function, libpng would fall back on
// its own, which treats the string pointer as a FILE.
void png_flush_nothing(png_structp) {}

std::string indexed_png(const ColourGrid& frame, const std::array<std::uint32_t, 16>& palette) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    return {};
  }
  // Four bits a pixel, two pixels a byte, an odd width rounded up: 5 pixels take (5 + 1) / 2 = 3
  // bytes.
  std::vector<png_byte> row(static_cast<std::size_t>(frame.width + 1) / 2);
  // libpng reports an error by jumping back here. The string and the row are built before this
  // point, so the jump skips no destructor and the return frees them as usual.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, png_append, png_flush_nothing);
  png_set_compression_level(png, compression_level);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 4,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
  png_color colours[16];
  for (int i = 0; i < 16; ++i) {
    const std::uint32_t rgb = palette[static_cast<std::size_t>(i)];
    colours[i] = {static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8), static_cast<png_byte>(rgb)};
  }
  png_set_PLTE(png, info, colours, 16);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) {
    // Cleared for each row, since the pixels are OR-ed in and would otherwise mix with those of
    // the row above.
    std::fill(row.begin(), row.end(), png_byte{0});
    for (int x = 0; x < frame.width; ++x) {
      // The left pixel of a pair takes the high half of the byte: colours 3 and 10 become 0x3A.
      const auto c = static_cast<png_byte>(frame.at(x, y) & 0x0F);
      row[static_cast<std::size_t>(x / 2)] |= x % 2 == 0 ? static_cast<png_byte>(c << 4) : c;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Row by row: the frame's RGB is three times the frame, and never whole in
// memory.
std::string compressed_rgb(const ColourGrid& frame, const std::array<std::uint32_t, 16>& palette) {
  // Zeroed, so that zlib finds null allocator pointers and uses its own allocation.
  z_stream stream{};
  if (deflateInit(&stream, compression_level) != Z_OK) return {};
  std::string out;
  std::vector<Bytef> row(static_cast<std::size_t>(frame.width) * 3);
  char chunk[1 << 16];
  int result = Z_OK;
  for (int y = 0; y < frame.height && result == Z_OK; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const std::uint32_t v = palette[frame.at(x, y) & 0x0Fu];
      Bytef* pixel = &row[static_cast<std::size_t>(x) * 3];
      pixel[0] = static_cast<Bytef>(v >> 16);
      pixel[1] = static_cast<Bytef>(v >> 8);
      pixel[2] = static_cast<Bytef>(v);
    }
    stream.next_in = row.data();
    stream.avail_in = static_cast<uInt>(row.size());
    // Only the last row asks zlib to finish; before that it may hold input back to compress it
    // better.
    const int flush = y + 1 == frame.height ? Z_FINISH : Z_NO_FLUSH;
    // A full chunk means more output may be waiting, so deflate runs again until it leaves room to
    // spare and has taken the whole row.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(chunk);
      stream.avail_out = sizeof chunk;
      result = deflate(&stream, flush);
      out.append(chunk, sizeof chunk - stream.avail_out);
    } while (result == Z_OK && (stream.avail_out == 0 || stream.avail_in > 0));
    // If the output ended exactly at the chunk's end, the extra call has nothing to do and answers
    // Z_BUF_ERROR; between rows that is no failure.
    if (flush == Z_NO_FLUSH && result == Z_BUF_ERROR) result = Z_OK;
  }
  deflateEnd(&stream);
  // Only a stream that reached its end is handed on; one cut short becomes empty.
  return result == Z_STREAM_END ? out : std::string{};
}

// A frame larger than any terminal shows is not encoded: it could only come
// from a size nobody should believe, and its copies would fill the memory.
bool encodable(const ColourGrid& frame) {
  // The sides are proved positive before the casts, and the last test lets the encoders index
  // every pixel without checks of their own.
  return frame.width > 0 && frame.height > 0 && frame.width <= largest_text_area &&
         frame.height <= largest_text_area &&
         frame.colours.size() == static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height);
}

}  // namespace

std::string sixel_image(const ColourGrid& frame, const std::array<std::uint32_t, 16>& palette) {
  std::string out;
  if (!encodable(frame)) return out;
  sixel_output_t* output = nullptr;
  sixel_dither_t* dither = nullptr;
  if (SIXEL_FAILED(sixel_output_new(&output, sixel_write, &out, nullptr))) return {};
  if (SIXEL_FAILED(sixel_dither_new(&dither, 16, nullptr))) {
    sixel_output_unref(output);
    return {};
  }
  unsigned char colours[16 * 3];
  for (std::size_t i = 0; i < 16; ++i) {
    // libsixel takes three bytes an entry, red first: 0xAA5500 becomes 0xAA, 0x55, 0x00.
    colours[3 * i] = static_cast<unsigned char>(palette[i] >> 16);
    colours[3 * i + 1] = static_cast<unsigned char>(palette[i] >> 8);
    colours[3 * i + 2] = static_cast<unsigned char>(palette[i]);
  }
  sixel_dither_set_palette(dither, colours);
  sixel_dither_set_pixelformat(dither, SIXEL_PIXELFORMAT_PAL8);
  sixel_dither_set_diffusion_type(dither, SIXEL_DIFFUSE_NONE);
  sixel_output_set_encode_policy(output, SIXEL_ENCODEPOLICY_FAST);
  // The encoder takes the pixels as writable, and may change them.
  std::vector<unsigned char> pixels(frame.colours.begin(), frame.colours.end());
  const SIXELSTATUS status = sixel_encode(pixels.data(), frame.width, frame.height, 0, dither, output);
  // Released before the status is looked at, so a failed encoding frees them too.
  sixel_dither_unref(dither);
  sixel_output_unref(output);
  // Some bytes may already be in the string; a partial sequence is dropped rather than returned.
  if (SIXEL_FAILED(status)) return {};
  return out;
}

KittyPayload kitty_payload(const ColourGrid& frame, const std::array<std::uint32_t, 16>& palette) {
  if (!encodable(frame)) return {};
  // Both at once, on two cores: the frame waits for the slower only.
  std::future<std::string> rgb_data =
      std::async(std::launch::async, [&frame, &palette] { return compressed_rgb(frame, palette); });
  // Encoded on the calling thread while the task runs. The task's references stay valid, because
  // get() below waits for it, and the future's destructor does so if an exception leaves first.
  KittyPayload png{"f=100", indexed_png(frame, palette)};
  KittyPayload rgb{"f=24,o=z,s=" + std::to_string(frame.width) + ",v=" + std::to_string(frame.height),
                   rgb_data.get()};
  // One failed encoding leaves the other to be used; if both failed, the data are empty. At equal
  // sizes the PNG is taken.
  if (png.data.empty()) return rgb;
  if (rgb.data.empty()) return png;
  return png.data.size() <= rgb.data.size() ? png : rgb;
}

// Three bytes make 24 bits, read as four 6-bit digits: "Man" is 0x4D616E, giving 19, 22, 5, 46, or
// "TWFu".
std::string base64(std::string_view bytes) {
  static constexpr char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    // Through unsigned char first: where char is signed, a byte above 127 would spread its sign
    // over the other bits.
    const std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) << 16) |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1]) << 8) |
                            static_cast<unsigned char>(bytes[i + 2]);
    out += {digits[v >> 18], digits[(v >> 12) & 63], digits[(v >> 6) & 63], digits[v & 63]};
  }
  // One or two bytes are left over, padded with "=" to four characters: "Ma" gives "TWE=" and "M"
  // gives "TQ==".
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const std::uint32_t v = static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i]) << 16) |
                            (two ? static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + 1]) << 8) : 0u);
    out += {digits[v >> 18], digits[(v >> 12) & 63], two ? digits[(v >> 6) & 63] : '=', '='};
  }
  return out;
}

std::string kitty_image_commands(const KittyPayload& payload, unsigned id) {
  constexpr std::size_t chunk = 4096;
  if (payload.data.empty()) return {};
  const std::string encoded = base64(payload.data);
  std::string out;
  out.reserve(encoded.size() + encoded.size() / chunk * 16 + 64);
  for (std::size_t at = 0; at == 0 || at < encoded.size(); at += chunk) {
    // Of 10000 characters, the chunks at 0 and 4096 say m=1 and the one at 8192, with the last
    // 1808, says m=0. Exactly 4096 characters make a single chunk with m=0.
    const bool more = at + chunk < encoded.size();
    out += "\x1b_G";
    // The image's keys go with the first chunk only; the later ones carry just m and their data.
    if (at == 0) out += "a=T,i=" + std::to_string(id) + ",p=1,q=2,C=1," + payload.format + ",";
    out += more ? "m=1;" : "m=0;";
    out.append(encoded, at, chunk);
    out += "\x1b\\";
  }
  return out;
}

std::string kitty_delete_command(unsigned id) { return "\x1b_Ga=d,d=I,i=" + std::to_string(id) + ",q=2\x1b\\"; }

}  // namespace gyro
