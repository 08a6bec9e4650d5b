#include "control/dialogue.h"

#include <cstdio>
#include <string>

#include "engine/arm_table.h"
#include "engine/parameters.h"
#include "models/dialogue_rules.h"
#include "services/run_time.h"
#include "services/standard_io.h"
#include "services/text_console.h"

namespace gyro {
namespace {

constexpr int white = 15;

void show_banner() {
  const std::string stars(80, '*');
  const std::string empty = '*' + std::string(78, ' ') + '*';
  const std::string title = '*' + std::string(32, ' ') + "GYROGLYPHICON" + std::string(33, ' ') + '*';
  for (const std::string* line : {&stars, &empty, &title, &empty, &stars}) cprintf("\r%s", line->c_str());
}

[[noreturn]] void input_ended() {
  write_error_line(input_ended_message);
  exit(input_ended_status);
}

// Drops what is left of the current line, so that an entry that is not a
// number is not read again and again.
void drop_rest_of_line() {
  for (int c = get_input(); c != '\n'; c = get_input()) {
    if (c == EOF) input_ended();
  }
}

// A number into value; false (value untouched) when the entry is not one.
bool read_number(i16& value) {
  const int result = scanf("%d", &value);
  if (result == EOF) input_ended();
  if (result == 0) {
    drop_rest_of_line();
    return false;
  }
  return true;
}

bool is_blank(int c) { return c == ' ' || c == '\t' || c == '\r'; }

// An origin divisor: a number, or 2 for an entry of nothing (or of blanks)
// on a line of its own. The blanks and line end that close the previous
// answer's line are not an entry.
bool read_origin(i16& value) {
  if (!input_at_line_start()) {
    while (is_blank(peek_input())) get_input();
    if (peek_input() == '\n') get_input();
  }
  if (input_at_line_start()) {
    while (is_blank(peek_input())) get_input();
    if (peek_input() == '\n') {
      get_input();
      value = 2;
      return true;
    }
  }
  return read_number(value);
}

// Writes the prompt and reads an answer until one is read and accepted.
template <typename Read, typename Accept>
void ask(const char* prompt, i16& value, Read read, Accept accept) {
  do {
    cprintf("%s", prompt);
  } while (!read(value) || !accept(value));
}

bool any_value(i16) { return true; }

void ask_mode() {
  do {
    cprintf("\rAngle offset (Y/N) ");
    if (scanf("%c", &picture.ch) == EOF) input_ended();
  } while (!is_mode_answer(picture.ch));
}

void draw_num_arms() { picture.num_arms = drawn_num_arms(rand(), picture.min_arms, picture.max_arms); }

// Radius answers that could divide by zero are asked again, both of them.
void ask_radii() {
  do {
    ask("\nMinimum radius (maxx/n e.g. n=40, 80, 120) ", picture.minradius, read_number, any_value);
    ask("Maximum radius (maxx/n e.g. n=2, 3, 4) ", picture.maxradius, read_number, any_value);
  } while (radius_answers_divide_by_zero(picture.minradius, picture.maxradius));
}

void ask_background() {
  do {
    textcolor(white);
    cprintf("\r\n\nBackground Color (Black is 0) ");
  } while (!read_number(picture.bkcolor) || !accepts_background(picture.bkcolor));
}

}  // namespace

void print_colors() {
  for (int m = 0; m <= 15; ++m) {
    textcolor(m);
    cprintf("%d ", m);
  }
}

void dialogue() {
  clrscr();
  textcolor(white);
  show_banner();
  ask("\nDetail (>1) ", picture.detail, read_number, accepts_detail);
  ask_mode();
  if (is_offset_mode(picture.ch)) ask("Offset ", picture.offset, read_number, any_value);
  ask("\nXorigin (maxx/n) ", picture.xnum, read_origin, accepts_origin);
  ask("Yorigin (maxy/n) ", picture.ynum, read_origin, accepts_origin);
  ask("\nMaximum number of arms (<40)", picture.max_arms, read_number, accepts_max_arms);
  ask("Minimum number of arms ", picture.min_arms, read_number,
      [](i16 v) { return accepts_min_arms(v, picture.max_arms); });
  draw_num_arms();
  ask_radii();
  clrscr();
  print_colors();
  ask_background();
}

}  // namespace gyro
