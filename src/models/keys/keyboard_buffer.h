#pragma once
// The keyboard buffer that the terminal and the window both feed, and the key
// codes: scan code in the high byte, character code in the low byte.
#include <array>
#include <cstddef>
#include <cstdint>

#include "models/int16.h"

namespace gyro {

inline constexpr u16 ESC = 0x011B;

namespace keys {
inline constexpr u16 enter = 0x1C0D;
inline constexpr u16 backspace = 0x0E08;
inline constexpr u16 tab = 0x0F09;
// A NUL byte from the terminal is Ctrl-2, as the old keyboard reported it.
inline constexpr u16 ctrl_2 = 0x0300;
inline constexpr u16 up = 0x4800;
inline constexpr u16 down = 0x5000;
inline constexpr u16 left = 0x4B00;
inline constexpr u16 right = 0x4D00;
inline constexpr u16 home = 0x4700;
inline constexpr u16 end = 0x4F00;
inline constexpr u16 page_up = 0x4900;
inline constexpr u16 page_down = 0x5100;
inline constexpr u16 insert = 0x5200;
inline constexpr u16 del = 0x5300;
// F1 to F10 are 0x3B00 to 0x4400; F11 and F12 follow the old extended codes.
inline constexpr u16 f1 = 0x3B00;
inline constexpr u16 f11 = 0x8500;
inline constexpr u16 f12 = 0x8600;
// Alt with a character: our own code, character in the low byte.
inline constexpr u16 alt_base = 0x9000;
// Any other key (an escape sequence we do not name, a window key without a
// character): never Esc.
inline constexpr u16 other = 0xFE00;

// A character typed in the terminal or the window: the character alone.
constexpr u16 character(unsigned char c) { return c == 0 ? ctrl_2 : c; }
constexpr u16 alt(unsigned char c) { return static_cast<u16>(alt_base | c); }
constexpr u16 function(int n) {
  if (n == 11) return f11;
  if (n == 12) return f12;
  return static_cast<u16>(f1 + (n - 1) * 0x100);
}
}  // namespace keys

// Bounded like the old keyboard's buffer: keys typed while it is full are
// dropped, except Esc. Window keys arrive a frame's worth at a time, so a full
// buffer is ordinary and must not cost the user's Esc: a new Esc takes the
// place of the oldest key that is not one. A close request (the window closed, the process interrupted) reads
// as an Esc that never runs out, so that drawing and the final wait end at once
// and the summary line is still written.
class Keyboard {
 public:
  static constexpr std::size_t capacity = 16;

  void push(u16 code) {
    if (count_ < capacity) {
      keys_[(head_ + count_) % capacity] = code;
      ++count_;
    } else if (code == ESC) {
      replace_oldest_other_than_esc();
    }
  }
  void request_close() { closing_ = true; }

  bool waiting() const { return closing_ || count_ > 0; }
  // The code of the key that waits; call only when waiting().
  u16 peek() const { return count_ > 0 ? keys_[head_] : ESC; }
  // Takes the waiting key; call only when waiting().
  u16 take() {
    if (count_ == 0) return ESC;
    const u16 code = keys_[head_];
    head_ = (head_ + 1) % capacity;
    --count_;
    return code;
  }
  std::size_t size() const { return count_; }
  void reset() { *this = Keyboard{}; }

 private:
  // Every key already Esc: the new one adds nothing.
  void replace_oldest_other_than_esc() {
    for (std::size_t i = 0; i < count_; ++i) {
      u16& key = keys_[(head_ + i) % capacity];
      if (key != ESC) {
        key = ESC;
        return;
      }
    }
  }

  std::array<u16, capacity> keys_{};
  std::size_t head_ = 0;
  std::size_t count_ = 0;
  bool closing_ = false;
};

}  // namespace gyro
