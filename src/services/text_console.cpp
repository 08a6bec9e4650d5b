/*
 * clrscr and cprintf change the one shared screen model, then show it if a terminal is available;
 * textcolor changes only the model.
 */
#include "services/text_console.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "services/installed_backends.h"
#include "services/service_state.h"

namespace gyro {
namespace {
TextScreen screen;
}  // namespace

void service_state::reset_text_console() { screen = TextScreen{}; }

TextScreen& text_screen() { return screen; }

void show_text_screen() {
  Terminal& terminal = *installed_backends().terminal;
  if (terminal.available()) terminal.show(screen);
}

void clrscr() {
  screen.clear();
  show_text_screen();
}

void textcolor(int color) { screen.set_color(static_cast<std::uint8_t>(color)); }

int cprintf(const char* format, ...) {
  char text[256];
  va_list arguments;
  va_start(arguments, format);
  // The length counts the whole text even when the buffer cuts it: 300 characters write 255 and
  // return 300.
  const int length = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  screen.write(text);
  show_text_screen();
  return length;
}

}  // namespace gyro
