#pragma once
// The one query round: what the terminal can show (kitty graphics, sixel)
// and its text area in pixels, asked once before the picture.
#include <optional>

#include "models/display/display_choice.h"
#include "models/display/terminal_replies.h"
#include "services/backends.h"

namespace gyro {

struct Probe {
  TerminalAnswers answers;
  std::optional<PixelSize> text_area;
};

// Asked on fd (non-blocking); keys typed meanwhile go back to `keys`.
// kitty_query_too: false where the query would show as text or as a title.
Probe ask_terminal(int fd, Terminal* keys, bool kitty_query_too);

}  // namespace gyro
