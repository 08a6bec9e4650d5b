#pragma once
// The picture's frame as the bytes a graphics terminal reads: sixel through
// libsixel, and the kitty graphics protocol's image with its payload an
// indexed PNG or zlib-compressed RGB, whichever is smaller.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "models/reduce.h"

namespace gyro {

// frame: colour numbers 0 to 15, each shown as that entry of the palette,
// exactly (no quantising, no dithering). The whole DCS sequence; nothing for
// a frame wider or taller than largest_text_area (terminal_picture.h).
std::string sixel_image(const ColourGrid& frame, const std::array<std::uint32_t, 16>& palette);

struct KittyPayload {
  // The keys that say what the data are: "f=100" or "f=24,o=z,s=W,v=H".
  std::string format;
  // Not yet base64.
  std::string data;
};
// Empty for a frame wider or taller than largest_text_area.
KittyPayload kitty_payload(const ColourGrid& frame, const std::array<std::uint32_t, 16>& palette);

// The commands that transmit the payload and put it at the cursor as image
// `id`, replacing the image of that id and its placement in place; the
// cursor stays (C=1) and the terminal answers nothing (q=2). Chunks of 4096
// base64 characters, as the protocol asks. Nothing for an empty payload.
std::string kitty_image_commands(const KittyPayload& payload, unsigned id);
// Deletes image `id` and frees its data.
std::string kitty_delete_command(unsigned id);
// A last, empty chunk, answered with nothing: it ends an image whose
// chunks were cut short (which is then dropped), and on its own is a
// transmission of nothing that kitty refuses in silence.
inline constexpr std::string_view kitty_upload_end = "\x1b_Gm=0,q=2;\x1b\\";

std::string base64(std::string_view bytes);

}  // namespace gyro
