#include "backends/terminal/text_view_drawing.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "backends/posix/write_all.h"
#include "models/text/ansi_colours.h"
#include "models/text/viewport.h"

// Last, and as functions only: its macros (clear, erase, timeout...) would
// collide with ordinary names.
#define NCURSES_NOMACROS
#include <curses.h>

namespace gyro {
namespace {

// The program's colour numbers as curses colours (ansi_colours.h).
// With 16 colours, the bright ones are curses colours 8 to 15; with 8, they
// are the base colour in bold.
constexpr const Shade (&palette)[16] = terminal_shades;
static_assert(ansi::red == COLOR_RED && ansi::blue == COLOR_BLUE && ansi::yellow == COLOR_YELLOW &&
              ansi::cyan == COLOR_CYAN && ansi::white == COLOR_WHITE);

// A cell's colour number as curses shows it.
chtype cell_attributes(std::uint8_t color, bool colors, bool sixteen_colors) {
  const Shade& shade = palette[color & 0x0F];
  const chtype bold = shade.bright && !sixteen_colors ? A_BOLD : A_NORMAL;
  if (!colors) return bold;
  return static_cast<chtype>(COLOR_PAIR((color & 0x0F) + 1)) | bold;
}

}  // namespace

CursesTextView::~CursesTextView() { release(); }

void CursesTextView::release() {
  if (curses_) delscreen(curses_);
  curses_ = nullptr;
  if (file_) std::fclose(file_);
  file_ = nullptr;
  failed_ = true;
}

bool CursesTextView::start(int fd, const std::string& type) {
  if (curses_) return true;
  if (failed_) return false;
  const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  file_ = copy < 0 ? nullptr : fdopen(copy, "r+");
  if (!file_) {
    if (copy >= 0) close(copy);
    failed_ = true;
    return false;
  }
  curses_ = newterm(type.empty() ? nullptr : type.c_str(), file_, file_);
  if (!curses_) {
    std::fclose(file_);
    file_ = nullptr;
    failed_ = true;
    return false;
  }
  set_term(curses_);
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  // Keys are read from the descriptor, never through curses: its check for
  // keys waiting would only put off drawing the screen while they do.
  typeahead(-1);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  curs_set(1);
  set_colors();
  return true;
}

void CursesTextView::set_colors() {
  if (!has_colors() || start_color() != OK || COLORS < 8 || COLOR_PAIRS <= 16) return;
  colors_ = true;
  sixteen_colors_ = COLORS >= 16;
  for (short c = 0; c < 16; ++c) {
    const Shade& shade = palette[c];
    const short foreground = sixteen_colors_ && shade.bright ? static_cast<short>(shade.base + 8) : shade.base;
    init_pair(static_cast<short>(c + 1), foreground, COLOR_BLACK);
  }
  // Cells outside the 80 x 25 are black too.
  wbkgdset(stdscr, ' ' | static_cast<chtype>(COLOR_PAIR(7 + 1)));
}

void CursesTextView::paint(const TextScreen& screen) {
  const Viewport view = viewport_for(getmaxy(stdscr), getmaxx(stdscr), screen.cursor_row(), screen.cursor_column());
  werase(stdscr);
  for (int r = 0; r < view.rows; ++r) {
    for (int c = 0; c < view.columns; ++c) {
      const Cell& cell = screen.at(view.top + r, view.left + c);
      const auto byte = static_cast<unsigned char>(cell.ch);
      // One cell each: a control character or a stray byte of a multi-byte
      // character would otherwise take several, or none.
      const chtype ch = byte >= 0x20 && byte < 0x7F ? byte : byte < 0x20 ? ' ' : '?';
      // The last cell of the last row reports an error, as the cursor cannot
      // move past it; the cell is drawn all the same.
      mvwaddch(stdscr, r, c, ch | cell_attributes(cell.color, colors_, sixteen_colors_));
    }
  }
  if (view.rows > 0 && view.columns > 0) {
    wmove(stdscr, screen.cursor_row() - view.top, screen.cursor_column() - view.left);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void CursesTextView::take_new_size(int fd) {
  if (!curses_) return;
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  clearok(curscr, TRUE);
}

void CursesTextView::end() { endwin(); }

void CursesTextView::end_current() { endwin(); }

void PlainTextOutput::write(int fd, const TextScreen& screen) {
  version_ = screen.version();
  // Given up on an error, as a drawing would be.
  write_all(fd, view_.update(screen));
}

void PlainTextOutput::end_line(int fd) {
  write_all(fd, view_.end_line());
  version_ = ~std::uint64_t{0};
}

}  // namespace gyro
