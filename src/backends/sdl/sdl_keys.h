#pragma once
// The window's keys as keyboard codes (keyboard.h). Pure: the SDL display
// hands over each key press as SDL reports it.
#include <SDL_keyboard.h>

#include "models/int16.h"

namespace gyro {

// The code of a key pressed in the window. Only Escape gives Esc.
u16 key_code(const SDL_Keysym& key);
// A key of the keypad as it counts with Num Lock on or off; 0 for any other.
u16 keypad_key(SDL_Keycode sym, bool num_lock);
// Shift, Ctrl, Alt and the locks: pressed alone they are no key.
bool is_modifier_only(SDL_Keycode sym);

}  // namespace gyro
