#pragma once
// The text screen services, under the names the program calls them by, on
// the 80 x 25 text screen model that the installed terminal shows.
#include "models/text/text_screen.h"

namespace gyro {

TextScreen& text_screen();
// Shows the text screen as it is now on the terminal, when there is one.
void show_text_screen();

void clrscr();
void textcolor(int color);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace gyro
