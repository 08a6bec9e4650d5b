#pragma once
// The key services, under the names the program calls them by, and the
// keyboard buffer behind them.
#include <cstdint>

#include "models/int16.h"
#include "models/keys/keyboard_buffer.h"
#include "models/tempo.h"

namespace gyro {

Keyboard& keyboard();

// bioskey(1) is the program's hot path. Keys only ever arrive during a look
// at the terminal and the window, so while none waits, a poll between two
// looks is a countdown and nothing else.
namespace keys_detail {
extern unsigned polls_until_slow_path;
i16 poll_slowly();
}  // namespace keys_detail

i16 bioskey_wait();

// How many of the next bioskey(1) polls surely find no key: a countdown and
// nothing more. The drawing loop runs that many passes without polling,
// then counts them, as if it had polled each: in the web page, where a
// look gives the browser its turn, the loop then holds no call that could.
inline unsigned quiet_polls() {
  const unsigned left = keys_detail::polls_until_slow_path;
  return left == 0 ? 0u : left - 1u;
}
inline void count_quiet_polls(unsigned polls) { keys_detail::polls_until_slow_path -= polls; }

inline i16 bioskey(int command) {
  if (command != 1) return bioskey_wait();
  if (--keys_detail::polls_until_slow_path != 0) return 0;
  return keys_detail::poll_slowly();
}

// The non-blocking key poll of the drawing loop and the final wait: 0 when
// no key waits; otherwise takes the waiting key and returns its code (0
// again for a key whose code is 0). Never waits.
inline i16 KeyEvent() {
  i16 key = bioskey(1);
  if (key != 0) key = bioskey(0);
  return key;
}

// The passes drawn so far, counted from the key polls (the drawing loop
// polls once a pass) at no cost to them, exact whenever read. From the
// drawing loop's Esc on the count stands still at that pass, which is the
// number of passes that redraw the picture held (the final wait's polls are
// not passes). Shown in the window's and the terminal's titles, with the
// tempo the drawing is held to (its keys, '-' and '+', change it as the
// key poll takes them while drawing).
// Once stopped, s saves the picture; picture_note() (picture_files.h) says
// what it did.
struct PassCount {
  std::uint64_t passes = 0;
  bool stopped = false;
  Tempo tempo;
};
PassCount passes_drawn();
// For a drawing that ends by itself, not by Esc: its exact count.
void note_drawing_stopped(std::uint64_t passes);

// Waits for one key, shows nothing. Returns at once when no keyboard exists.
int getch();

}  // namespace gyro
