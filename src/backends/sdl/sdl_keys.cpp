/*
 * Turns one SDL key press into a keyboard code by trying narrower groups first: named keys, then
 * F1 to F12, the keypad, and printable ASCII with its modifiers. What none of them claims still
 * gets a code, made from its scancode. No state is kept between calls, so the result rests on the
 * key symbol, scancode and modifier bits passed in.
 */
#include "backends/sdl/sdl_keys.h"

#include "models/keys/keyboard_buffer.h"

namespace gyro {

u16 keypad_key(SDL_Keycode sym, bool num_lock) {
  if (num_lock) {
    switch (sym) {
      case SDLK_KP_0: return keys::character('0');
      case SDLK_KP_1: return keys::character('1');
      case SDLK_KP_2: return keys::character('2');
      case SDLK_KP_3: return keys::character('3');
      case SDLK_KP_4: return keys::character('4');
      case SDLK_KP_5: return keys::character('5');
      case SDLK_KP_6: return keys::character('6');
      case SDLK_KP_7: return keys::character('7');
      case SDLK_KP_8: return keys::character('8');
      case SDLK_KP_9: return keys::character('9');
      case SDLK_KP_PERIOD: return keys::character('.');
      // The operator keys are left to the switch below, so they give the same character with Num
      // Lock on or off.
      default: break;
    }
  }
  switch (sym) {
    case SDLK_KP_0: return keys::insert;
    case SDLK_KP_1: return keys::end;
    case SDLK_KP_2: return keys::down;
    case SDLK_KP_3: return keys::page_down;
    case SDLK_KP_4: return keys::left;
    case SDLK_KP_6: return keys::right;
    case SDLK_KP_7: return keys::home;
    case SDLK_KP_8: return keys::up;
    case SDLK_KP_9: return keys::page_up;
    case SDLK_KP_PERIOD: return keys::del;
    case SDLK_KP_DIVIDE: return keys::character('/');
    case SDLK_KP_MULTIPLY: return keys::character('*');
    case SDLK_KP_MINUS: return keys::character('-');
    case SDLK_KP_PLUS: return keys::character('+');
    // Keypad 5 without Num Lock ends here too, and key_code then falls through to its scancode.
    default: return 0;
  }
}

u16 key_code(const SDL_Keysym& key) {
  const SDL_Keycode sym = key.sym;
  switch (sym) {
    case SDLK_ESCAPE: return ESC;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return keys::enter;
    case SDLK_BACKSPACE: return keys::backspace;
    case SDLK_TAB: return keys::tab;
    case SDLK_UP: return keys::up;
    case SDLK_DOWN: return keys::down;
    case SDLK_LEFT: return keys::left;
    case SDLK_RIGHT: return keys::right;
    case SDLK_HOME: return keys::home;
    case SDLK_END: return keys::end;
    case SDLK_PAGEUP: return keys::page_up;
    case SDLK_PAGEDOWN: return keys::page_down;
    case SDLK_INSERT: return keys::insert;
    case SDLK_DELETE: return keys::del;
    default: break;
  }
  // SDL numbers F1 to F12 in a row, so F3 gives 2 + 1 = 3; F13 and above go on to the last line.
  if (sym >= SDLK_F1 && sym <= SDLK_F12) return keys::function(static_cast<int>(sym - SDLK_F1) + 1);
  if (const u16 code = keypad_key(sym, (key.mod & KMOD_NUM) != 0)) return code;
  // Only letters follow Shift and Caps Lock here, and both together cancel out; a shifted digit
  // keeps its unshifted symbol. Alt is looked at before Ctrl, so with both held the Alt code wins.
  if (sym >= 0x20 && sym < 0x7F) {
    auto c = static_cast<unsigned char>(sym);
    // The key's own character, in capitals when Shift or Caps Lock says so.
    const bool shifted = ((key.mod & KMOD_SHIFT) != 0) != ((key.mod & KMOD_CAPS) != 0);
    if (c >= 'a' && c <= 'z' && shifted) c = static_cast<unsigned char>(c - 'a' + 'A');
    // AltGr (Mode) makes characters on many layouts; it is not Alt.
    if ((key.mod & KMOD_ALT) != 0 && (key.mod & KMOD_MODE) == 0) return keys::alt(c);
    // As a terminal sends it: Ctrl with a letter is its control character,
    // Ctrl-2 (or Ctrl-@) the NUL byte.
    if ((key.mod & KMOD_CTRL) != 0) {
      // Ctrl-C gives 'c' - 'a' + 1 = 3, and the capital branch gives the same 3 when Shift is held
      // as well.
      if (c >= 'a' && c <= 'z') return keys::character(static_cast<unsigned char>(c - 'a' + 1));
      if (c >= 'A' && c <= 'Z') return keys::character(static_cast<unsigned char>(c - 'A' + 1));
      if (c == '2' || c == '@') return keys::character(0);
    }
    return keys::character(c);
  }
  // Only the low eight bits of the scancode are kept, so scancodes 256 apart share a code.
  return static_cast<u16>(keys::other | (static_cast<unsigned>(key.scancode) & 0xFFu));
}

// key_code doesn't ask this itself: Left Shift alone would come out of it as keys::other with
// 0xE1, so a caller has to ask first.
bool is_modifier_only(SDL_Keycode sym) {
  switch (sym) {
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
    case SDLK_LCTRL:
    case SDLK_RCTRL:
    case SDLK_LALT:
    case SDLK_RALT:
    case SDLK_LGUI:
    case SDLK_RGUI:
    case SDLK_CAPSLOCK:
    case SDLK_NUMLOCKCLEAR:
    case SDLK_SCROLLLOCK:
    case SDLK_MODE: return true;
    default: return false;
  }
}

}  // namespace gyro
