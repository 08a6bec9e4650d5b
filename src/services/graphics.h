#pragma once
// The graphics services, under the names the program calls them by. The
// surface is plain memory owned here; the installed Display shows it, paced
// by the key poll (keys.h), so pixels appear without being presented.
#include <string>

#include "models/int16.h"
#include "models/surface.h"

namespace gyro {

struct BgiDriver {
  const char* name;
};
// Built in: the one display there is, a 640 x 480 16-colour VGA surface,
// needs no driver file.
inline constexpr BgiDriver EGAVGA_driver{"EGAVGA"};

namespace graphics_error {
inline constexpr i16 ok = 0;
inline constexpr i16 not_detected = -2;
inline constexpr i16 file_not_found = -3;
inline constexpr i16 invalid_driver = -4;
inline constexpr i16 no_load_memory = -5;
inline constexpr i16 error = -11;
inline constexpr i16 io_error = -12;
inline constexpr i16 invalid_version = -18;
}  // namespace graphics_error

// The driver number and mode that detection reports for that surface: VGA
// at 640 x 480 in 16 colours.
inline constexpr i16 VGA = 9;
inline constexpr i16 VGAHI = 2;

// On standard error at the end of a run whose display went away.
inline constexpr const char* display_lost_message = "gyroglyphicon: the display went away";
// Before the reason on standard error when initgraph finds no display.
inline constexpr const char* no_window_prefix = "gyroglyphicon: no window: ";
// Before what went wrong in an open window, at the end of the run.
inline constexpr const char* window_trouble_prefix = "gyroglyphicon: window: ";

i16 registerbgidriver(const BgiDriver& driver);
void initgraph(i16* graphdriver, i16* graphmode, const char* pathtodriver);
// Why the last initgraph found no display; empty when it found one.
const std::string& display_failure();
// The last error code, then 0.
i16 graphresult();
// The message for a code, in a buffer that the next call overwrites.
const char* grapherrormsg(i16 errorcode);
i16 getmaxx();
i16 getmaxy();
i16 getmaxcolor();
void setbkcolor(i16 color);
void closegraph();

namespace graphics_detail {
extern Surface surface;
}
inline Surface& graphics_surface() { return graphics_detail::surface; }
bool graphics_open();

inline void putpixel(i16 x, i16 y, i16 color) { graphics_surface().put(x, y, color); }

}  // namespace gyro
