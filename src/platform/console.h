#pragma once
// The console and run-time services, under the names the program calls them
// by. Inside namespace gyro they stand in for the C library's printf, scanf,
// rand and the rest on purpose: the program's code reaches the machine only
// through these.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "platform/backends.h"
#include "platform/int16.h"
#include "platform/keyboard.h"
#include "platform/text_screen.h"

namespace gyro {

// exit() ends the run by unwinding to run_program, which reports the status;
// signal is set when a signal ended the run.
struct ProgramExit {
  int status;
  int signal = 0;
};

// Before a run: which backends stand behind the services. Resets the text
// screen, the keyboard, standard input's buffer and the generator.
void install_backends(const Backends& backends);
const Backends& installed_backends();
// After a run, whatever its ending: the display closed, the terminal restored.
void release_backends();

TextScreen& text_screen();
Keyboard& keyboard();

// Text screen.
void clrscr();
void textcolor(int color);
int cprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Standard input: scanf reads "%d" into an i16 (its low 16 bits) or "%c"
// into a char, with C's results: 1 stored, 0 nothing stored, EOF at the end.
int scanf(const char* format, ...);
// The next character of standard input without taking it; EOF at the end.
int peek_input();
int get_input();
// True when the next character read starts a line of standard input.
bool input_at_line_start();

// Standard output and error.
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void write_error_line(const char* text);

// Keyboard. bioskey(1) is the program's hot path. Keys only ever arrive
// during a look at the terminal and the window, so while none waits, a poll
// between two looks is a countdown and nothing else.
namespace console_detail {
extern unsigned polls_until_slow_path;
i16 poll_slowly();
}  // namespace console_detail

i16 bioskey_wait();

inline i16 bioskey(int command) {
  if (command != 1) return bioskey_wait();
  if (--console_detail::polls_until_slow_path != 0) return 0;
  return console_detail::poll_slowly();
}

// Waits for one key, shows nothing. Returns at once when no keyboard exists.
int getch();

// Run time.
std::int64_t time(std::nullptr_t);
void srand(u16 seed);
i16 rand();
using std::cos;
using std::sin;
// Flushes standard output and ends the program with status.
[[noreturn]] void exit(int status);

// The generator's algorithm on its own, for tests and the replay tool.
class RandomGenerator {
 public:
  explicit RandomGenerator(std::uint32_t seed = 1) : seed_(seed) {}
  i16 next() {
    seed_ = seed_ * 22695477u + 1u;
    return static_cast<i16>((seed_ >> 16) & 0x7FFFu);
  }

 private:
  std::uint32_t seed_;
};

}  // namespace gyro
