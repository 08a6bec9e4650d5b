#pragma once
// The backends of the program in a web page: the page's two canvases (the
// text screen and the picture) and its keyboard, reached through the page's
// own small layer of JavaScript (web/page.js). The program's code is the same
// as in the window and the terminal.
#include <functional>
#include <memory>
#include <string>

#include "services/backends.h"
#include "services/keys.h"

namespace gyro {

// The summary line of the picture being drawn, as the program would write
// it at the end: the page names the picture by it for screen readers.
using PictureLine = std::function<std::string()>;

// Shows the surface on the picture canvas. Each pump gives the browser its
// turn, so the page stays alive while the picture is drawn. Each present
// also tells the page how many passes it shows (as `passes` counts them),
// and the page hears once when the drawing stopped and the picture stands
// still.
std::unique_ptr<Display> make_web_display(PictureLine picture_line, PassCount (*passes)());
// The text screen on the text canvas; keys typed or pasted in the page.
std::unique_ptr<Terminal> make_web_terminal();
// Answers come from the page's keyboard; standard output is written on the
// text screen, as a terminal shows it, and handed to the page (the summary
// line's copy button) to be shown by that terminal; standard error is the
// page's message line.
std::unique_ptr<StandardStreams> make_web_streams(Terminal& terminal);
// The browser's clocks; the page's tests may fix the calendar seconds.
std::unique_ptr<Clock> make_web_clock();
// s in the still picture: the picture handed to the browser as a download
// of that name; a browser keeps files of the same name apart itself.
std::unique_ptr<PictureFiles> make_web_picture_files();

// What the page's address asks for: a summary line to draw, with its
// optional pass count as written there, whole (NUL and all). Both empty for
// the dialogue.
struct PageRequest {
  std::string line;
  std::string passes;
};
PageRequest page_request();

// The reader asked for reduced motion (prefers-reduced-motion): the drawing
// then starts slowly instead of unpaced.
bool prefers_reduced_motion();

// Where the page stands, for its buttons and for its tests.
void report_page_state(const char* state);
void report_passes_drawn(unsigned long long passes);
// A one-line message in the page's message line.
void show_page_message(const std::string& text);

}  // namespace gyro
