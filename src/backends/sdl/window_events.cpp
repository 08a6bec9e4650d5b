#include "backends/sdl/window_events.h"

#include <SDL_events.h>
#include <SDL_keyboard.h>

#include "backends/sdl/sdl_keys.h"
#include "models/keys/keyboard_buffer.h"

namespace gyro {
namespace {

void take_window_event(const SDL_WindowEvent& event, Keyboard& keyboard, PictureNeeds& needs) {
  switch (event.event) {
    case SDL_WINDOWEVENT_CLOSE: keyboard.request_close(); break;
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN: needs.redraw = true; break;
    default: break;
  }
}

void take_event(const SDL_Event& event, Keyboard& keyboard, PictureNeeds& needs) {
  switch (event.type) {
    case SDL_QUIT: keyboard.request_close(); break;
    case SDL_WINDOWEVENT: take_window_event(event.window, keyboard, needs); break;
    case SDL_RENDER_TARGETS_RESET: needs.redraw = true; break;
    case SDL_RENDER_DEVICE_RESET: needs.device_reset = true; break;
    case SDL_KEYDOWN:
      if (is_modifier_only(event.key.keysym.sym)) break;
      // A frame can bring more keys than the buffer holds: the buffer
      // itself makes room for an Esc among them.
      keyboard.push(key_code(event.key.keysym));
      break;
    default: break;
  }
}

}  // namespace

void take_key_presses_only() {
  SDL_StopTextInput();
  SDL_EventState(SDL_TEXTINPUT, SDL_IGNORE);
  SDL_EventState(SDL_TEXTEDITING, SDL_IGNORE);
  SDL_EventState(SDL_KEYUP, SDL_IGNORE);
}

// SDL's queue has a lock of its own.
void take_window_events(Keyboard& keyboard, PictureNeeds& needs) {
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    take_event(event, keyboard, needs);
  }
}

}  // namespace gyro
