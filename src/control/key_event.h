#pragma once
// The non-blocking key poll of the drawing loop and the final wait.
#include "platform/console.h"

namespace gyro {

// 0 when no key waits; otherwise takes the waiting key and returns its code
// (0 again for a key whose code is 0). Never waits.
inline i16 KeyEvent() {
  i16 key = bioskey(1);
  if (key != 0) key = bioskey(0);
  return key;
}

}  // namespace gyro
