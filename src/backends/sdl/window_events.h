#pragma once
// The window's events as the program takes them: key presses as keyboard
// codes, a close as a close request, and what asks for the picture again.
namespace gyro {

class Keyboard;

// What the events asked of the picture since it was last shown.
struct PictureNeeds {
  bool redraw = false;        // uncovered, resized, or its render targets lost
  bool device_reset = false;  // its texture lost with the device
};

// Keys are read as key presses only: text input would wake the input method
// at every pump, and releases are of no use.
void take_key_presses_only();
// Every event SDL has queued, without pumping.
void take_window_events(Keyboard& keyboard, PictureNeeds& needs);

}  // namespace gyro
