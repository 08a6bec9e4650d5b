#pragma once
// The key services, under the names the program calls them by, and the
// keyboard buffer behind them.
#include "platform/int16.h"
#include "platform/keyboard.h"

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

// Waits for one key, shows nothing. Returns at once when no keyboard exists.
int getch();

}  // namespace gyro
