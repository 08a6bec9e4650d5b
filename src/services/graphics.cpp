/*
 * Keeps one in-memory picture and an error code behind the drawing calls, and leaves showing the
 * picture to the installed Display. initgraph clears the picture, opens the display and presents
 * it once; later drawing changes memory only, until the key poll presents it. A caller learns of a
 * failed start from graphresult, and closegraph ends what initgraph opened.
 */
#include "services/graphics.h"

#include <cstdio>
#include <optional>
#include <string>

#include "services/installed_backends.h"
#include "services/standard_io.h"

namespace gyro {

namespace graphics_detail {
Surface surface;
}

namespace {

using graphics_detail::surface;
bool is_open = false;
i16 last_error = graphics_error::ok;
char message[64];
std::string display_failure_reason;

}  // namespace

bool graphics_open() { return is_open; }

i16 registerbgidriver(const BgiDriver&) { return VGA; }

void initgraph(i16* graphdriver, i16* graphmode, const char*) {
  surface.reset();
  Display* display = installed_backends().display;
  const std::optional<std::string> failure = display == nullptr ? "no display installed" : display->open();
  display_failure_reason = failure.value_or("");
  if (failure) {
    // The why on standard error; the failure report itself is the caller's.
    write_error_line((no_window_prefix + *failure).c_str());
    // is_open stays false and graphmode is left unwritten, so a closegraph after this failure does
    // nothing.
    last_error = graphics_error::not_detected;
    *graphdriver = last_error;
    return;
  }
  is_open = true;
  *graphdriver = VGA;
  *graphmode = VGAHI;
  display->present(surface);
}

const std::string& display_failure() { return display_failure_reason; }

i16 graphresult() {
  // Reading clears the code: after a failed initgraph the first call gives -2, the next 0.
  const i16 code = last_error;
  last_error = graphics_error::ok;
  return code;
}

const char* grapherrormsg(i16 errorcode) {
  switch (errorcode) {
    case graphics_error::ok: return "No error";
    case graphics_error::not_detected: return "Graphics hardware not detected";
    // No driver file is ever sought, so the file name is empty.
    case graphics_error::file_not_found: return "Device driver file not found ()";
    case graphics_error::invalid_driver: return "Invalid device driver file ()";
    case graphics_error::no_load_memory: return "Not enough memory to load driver";
    case graphics_error::error: return "Graphics error";
    case graphics_error::io_error: return "Graphics I/O error";
    case graphics_error::invalid_version: return "Invalid File Version Number";
    default:
      // The code prints as unsigned 16-bit, so -7 reads "Graphics error (65529)".
      std::snprintf(message, sizeof message, "Graphics error (%u)", unsigned{as_unsigned(errorcode)});
      return message;
  }
}

i16 getmaxx() { return Surface::width - 1; }
i16 getmaxy() { return Surface::height - 1; }
i16 getmaxcolor() { return 15; }

void setbkcolor(i16 color) { surface.set_background(color); }

void closegraph() {
  // release_backends also calls this at the end of a run, so a second close must do nothing.
  if (!is_open) return;
  is_open = false;
  installed_backends().display->close();
}

}  // namespace gyro
