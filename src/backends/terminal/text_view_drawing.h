#pragma once
// The text screen drawn on the terminal: through ncurses, each cell in its
// colour and the view fitted to the terminal's size; or, on a terminal that
// cannot move its cursor, written as lines of plain text.
#include <cstdint>
#include <cstdio>
#include <string>

#include "models/text/plain_text_view.h"
#include "models/text/text_screen.h"

// ncurses' own types, without its macros (clear, erase, timeout...), which
// would collide with ordinary names.
struct screen;
typedef struct screen SCREEN;

namespace gyro {

class CursesTextView {
 public:
  CursesTextView() = default;
  ~CursesTextView();
  CursesTextView(const CursesTextView&) = delete;
  CursesTextView& operator=(const CursesTextView&) = delete;

  // ncurses on the terminal fd, by the description of `type` (empty: TERM's).
  // False when it cannot start (out of memory, most likely): the screen
  // cannot be drawn then, but keys still work; not tried again.
  bool start(int fd, const std::string& type);
  bool started() const { return curses_ != nullptr; }
  // ncurses' screen freed; the view is not to be drawn again.
  void release();
  bool failed() const { return failed_; }

  // The screen's cells in the view that fits the terminal, the cursor where
  // the screen has it. After end(), this enters the view again.
  void paint(const TextScreen& screen);
  // The terminal's size read anew (after a resize); everything is drawn
  // again at the next paint, as the terminal may have moved or dropped it.
  void take_new_size(int fd);
  // The shell's screen back (endwin).
  void end();
  // The same, for the stop handler, which cannot reach an object.
  static void end_current();

 private:
  void set_colors();

  std::FILE* file_ = nullptr;
  SCREEN* curses_ = nullptr;
  bool failed_ = false;
  bool colors_ = false;
  bool sixteen_colors_ = false;
};

class PlainTextOutput {
 public:
  bool changed(const TextScreen& screen) const { return screen.version() != version_; }
  // What changed since the last write, as plain text.
  void write(int fd, const TextScreen& screen);
  // What comes next (standard output, the shell) starts a line of its own;
  // a later write writes the cursor's row again.
  void end_line(int fd);

 private:
  PlainTextView view_;
  std::uint64_t version_ = ~std::uint64_t{0};
};

}  // namespace gyro
