#pragma once
// The picture in the user's own terminal, when no window opens (kitty
// graphics, sixel or coloured cells): the text view left (the terminal
// backend keeps reading the keys), the alternate screen entered, the frames
// sent by a writer thread of its own, and the terminal given back at the end
// however little it reads.
#include <memory>
#include <optional>

#include "backends/terminal/terminal_display.h"
#include "models/display/display_choice.h"
#include "models/display/terminal_replies.h"

namespace gyro {

struct PictureInTerminal {
  int fd = -1;
  // The display closes fd when it ends.
  bool owns_fd = false;
  DisplayKind kind = DisplayKind::cells;
  std::optional<PixelSize> answered;
  // False where a title would show as text (the Linux console).
  bool titles = true;
  // Where a title is cut short or not shown (tmux, screen, the Linux
  // console): the count on the bottom row, the picture above it.
  bool status_row = false;
};

std::unique_ptr<Display> make_picture_in_terminal(const PictureInTerminal& picture, UserDisplayLinks links);

}  // namespace gyro
