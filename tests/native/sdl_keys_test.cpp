/*
 * Turns hand-made SDL key events into 16-bit key codes and compares them with the codes expected.
 * press() builds each event from a symbol, modifier bits and a scancode, so no window or event
 * queue is needed, and key_code() gives the result. A code is a bare character, a value with a
 * nonzero high byte, or 0xFE above the scancode when the key has no code of its own. keypad_key()
 * and is_modifier_only() are also called directly, on the symbol without an event.
 */
#include "backends/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include "models/keys/keyboard_buffer.h"

namespace gyro {
namespace {

struct KeyCase {
  const char* name;
  SDL_Keycode sym;
  Uint16 mod;
  u16 code;
  // Only a case whose code carries the scancode has to name one; the others leave it unknown.
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
};

SDL_Keysym press(SDL_Keycode sym, Uint16 mod, SDL_Scancode scancode) {
  SDL_Keysym key{};
  key.sym = sym;
  key.mod = mod;
  key.scancode = scancode;
  return key;
}

TEST(SdlKeyCode, EachKeyAndModifierAsTheKeyboardCodes) {
  // Shift and Caps Lock cancel each other, so q with both stays small. Ctrl turns c, the third
  // letter, into 3 whether or not Shift is held, yet leaves 5 as it is. Keypad 5 without Num Lock
  // falls back to its scancode, 93 or 0x5D, giving 0xFE5D.
  const KeyCase cases[] = {
      {"Escape", SDLK_ESCAPE, KMOD_NONE, 0x011B},
      {"Escape with Shift is still Esc", SDLK_ESCAPE, KMOD_LSHIFT, 0x011B},
      {"Return", SDLK_RETURN, KMOD_NONE, 0x1C0D},
      {"the keypad's Enter", SDLK_KP_ENTER, KMOD_NONE, 0x1C0D},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, 0x0E08},
      {"Tab", SDLK_TAB, KMOD_NONE, 0x0F09},
      {"Up", SDLK_UP, KMOD_NONE, 0x4800},
      {"Page Down", SDLK_PAGEDOWN, KMOD_NONE, 0x5100},
      {"Delete", SDLK_DELETE, KMOD_NONE, 0x5300},
      {"F1", SDLK_F1, KMOD_NONE, 0x3B00},
      {"F10", SDLK_F10, KMOD_NONE, 0x4400},
      {"F11", SDLK_F11, KMOD_NONE, 0x8500},
      {"F12", SDLK_F12, KMOD_NONE, 0x8600},
      {"a letter", SDLK_a, KMOD_NONE, 'a'},
      {"Shift makes a capital", SDLK_a, KMOD_LSHIFT, 'A'},
      {"Caps Lock makes a capital", SDLK_q, KMOD_CAPS, 'Q'},
      {"Shift under Caps Lock makes a small letter", SDLK_q, KMOD_CAPS | KMOD_RSHIFT, 'q'},
      {"Shift leaves a digit alone", SDLK_5, KMOD_LSHIFT, '5'},
      {"a space", SDLK_SPACE, KMOD_NONE, ' '},
      {"Alt with a letter", SDLK_x, KMOD_LALT, 0x9078},
      {"AltGr is not Alt", SDLK_x, KMOD_RALT | KMOD_MODE, 'x'},
      {"Ctrl with a letter is its control character", SDLK_c, KMOD_LCTRL, 0x03},
      {"Ctrl with a capital too", SDLK_c, KMOD_LCTRL | KMOD_LSHIFT, 0x03},
      {"Ctrl-2 is the NUL key", SDLK_2, KMOD_RCTRL, 0x0300},
      {"Ctrl with another character is the character", SDLK_5, KMOD_LCTRL, '5'},
      {"keypad digit with Num Lock", SDLK_KP_7, KMOD_NUM, '7'},
      {"keypad digit without Num Lock moves", SDLK_KP_7, KMOD_NONE, 0x4700},
      {"keypad point with Num Lock", SDLK_KP_PERIOD, KMOD_NUM, '.'},
      {"keypad point without Num Lock deletes", SDLK_KP_PERIOD, KMOD_NONE, 0x5300},
      {"keypad 5 without Num Lock is no key of its own", SDLK_KP_5, KMOD_NONE, 0xFE5D, SDL_SCANCODE_KP_5},
      {"keypad plus either way", SDLK_KP_PLUS, KMOD_NONE, '+'},
      {"keypad divide either way", SDLK_KP_DIVIDE, KMOD_NUM, '/'},
  };
  for (const KeyCase& c : cases) EXPECT_EQ(key_code(press(c.sym, c.mod, c.scancode)), c.code) << c.name;
}

// Print Screen has scancode 70, which is 0x46, and F13 has 104, which is 0x68; each goes in the
// low byte under 0xFE.
TEST(SdlKeyCode, AnUnnamedKeyIsOtherWithItsScancode) {
  EXPECT_EQ(key_code(press(SDLK_PRINTSCREEN, KMOD_NONE, SDL_SCANCODE_PRINTSCREEN)), 0xFE46);
  EXPECT_EQ(key_code(press(SDLK_F13, KMOD_NONE, SDL_SCANCODE_F13)), 0xFE68);
}

// A result of 0 means the symbol is not from the keypad. It cannot be mistaken for the digit,
// whose character code is 0x30.
TEST(SdlKeyCode, KeypadKeysOnlyFromTheKeypad) {
  EXPECT_EQ(keypad_key(SDLK_KP_0, true), '0');
  EXPECT_EQ(keypad_key(SDLK_KP_0, false), 0x5200);
  EXPECT_EQ(keypad_key(SDLK_KP_MINUS, false), '-');
  EXPECT_EQ(keypad_key(SDLK_0, true), 0);
  EXPECT_EQ(keypad_key(SDLK_UP, false), 0);
}

TEST(SdlKeyCode, ModifiersAloneAreNoKey) {
  for (const SDL_Keycode sym : {SDLK_LSHIFT, SDLK_RSHIFT, SDLK_LCTRL, SDLK_RCTRL, SDLK_LALT, SDLK_RALT, SDLK_LGUI,
                                SDLK_RGUI, SDLK_CAPSLOCK, SDLK_NUMLOCKCLEAR, SDLK_SCROLLLOCK, SDLK_MODE}) {
    EXPECT_TRUE(is_modifier_only(sym)) << SDL_GetKeyName(sym);
  }
  // Keypad 5 must count as a key here, although without Num Lock it has no code of its own.
  for (const SDL_Keycode sym : {SDLK_a, SDLK_ESCAPE, SDLK_RETURN, SDLK_F1, SDLK_KP_5, SDLK_SPACE}) {
    EXPECT_FALSE(is_modifier_only(sym)) << SDL_GetKeyName(sym);
  }
}

}  // namespace
}  // namespace gyro
