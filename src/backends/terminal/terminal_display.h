#pragma once
// The display a user meets: a window when one opens, else the picture in
// the controlling terminal (kitty graphics, sixel or coloured cells), as
// display_choice.h decides. Each made in the file of its type:
// user_display.cpp, display_with_keys.cpp, terminal_picture_display.cpp.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "models/display/display_choice.h"
#include "services/backends.h"
#include "services/keys.h"

namespace gyro {

class TerminalSignals;

struct UserDisplayLinks {
  // Where the terminal's keys come from, and where bytes typed during its
  // query go back to. Shares the terminal with the display: its text view
  // is left while the picture is up.
  Terminal* keys = nullptr;
  // The stop and resize state of that terminal, which its handlers share
  // with the picture: they take it off at a stop or a dying signal.
  TerminalSignals* signals = nullptr;
  // One line on standard error (an unknown GYROGLYPHICON_DISPLAY).
  std::function<void(std::string_view)> tell;
  // For the terminal's title.
  std::function<PassCount()> passes;
  // Instead of GYROGLYPHICON_DISPLAY.
  std::optional<DisplaySetting> setting;
};

// window: tried first where the setting allows; may be null.
std::unique_ptr<Display> make_user_display(std::unique_ptr<Display> window, UserDisplayLinks links);

// The picture in the controlling terminal (never a window), its keys read
// from a terminal backend of its own, restored when the display closes: for
// a tool that shows no text screen. links.keys and links.signals are its
// own.
std::unique_ptr<Display> make_terminal_display_with_keys(UserDisplayLinks links);

// What a terminal display has sent so far, for the benchmark.
struct TerminalDisplayStats {
  std::uint64_t frames = 0;
  std::uint64_t bytes = 0;
};
// The picture in the terminal on fd (not owned), in that kind, without
// asking it anything; for the benchmark and tests.
std::unique_ptr<Display> make_terminal_display(int fd, DisplayKind kind, UserDisplayLinks links);
TerminalDisplayStats terminal_display_stats(const Display& display);

}  // namespace gyro
