// The controlling terminal: the text screen drawn through ncurses, keys read
// as bytes from the same terminal and turned into codes by KeyParser.
//
// ncurses only draws. Its input side is never used: keypad and wgetch would
// decide on their own how long to wait after an ESC, and its input buffer
// would compete with ours for the bytes.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "models/key_parser.h"
#include "models/key_wait.h"
#include "models/keyboard_buffer.h"
#include "models/plain_text_view.h"
#include "backends/terminal/curses_terminal.h"
#include "services/signals.h"
#include "models/ansi_colours.h"
#include "backends/posix/stop_and_resize_signals.h"
#include "models/text_screen.h"
#include "models/viewport.h"

// Last, and as functions only: its macros (clear, erase, timeout...) would
// collide with ordinary names.
#define NCURSES_NOMACROS
#include <curses.h>

namespace gyro {
namespace {

// How long a lone ESC waits for the rest of a sequence. A terminal sends a
// key's sequence in one write, so its bytes arrive together; a person cannot
// type ESC and then another key this fast.
constexpr int escape_wait_ms = 40;
// Keys read but not yet taken; more stay in the terminal's own buffer.
constexpr std::size_t queue_limit = 4096;

// The program's colour numbers as curses colours (terminal_colours.h).
// With 16 colours, the bright ones are curses colours 8 to 15; with 8, they
// are the base colour in bold.
constexpr const Shade (&palette)[16] = terminal_shades;
static_assert(ansi::red == COLOR_RED && ansi::blue == COLOR_BLUE && ansi::yellow == COLOR_YELLOW &&
              ansi::cyan == COLOR_CYAN && ansi::white == COLOR_WHITE);

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// How to draw on the terminal: the type to describe it by (empty: TERM's
// own), or plain text when no description known here can move its cursor;
// and what the user should hear of it (TERM unset or unknown), if anything.
struct TerminalChoice {
  std::string type;
  bool plain = false;
  std::string note;
};
TerminalChoice choose_terminal_type(int fd);
std::string leave_view_sequence();

// All of text to the terminal; given up on an error, as a drawing would be.
void write_to_terminal(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(fd, text.data(), text.size());
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno != EINTR) {
      return;
    }
  }
}

class CursesTerminal final : public Terminal {
 public:
  CursesTerminal();
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  bool available() const override { return fd_ >= 0; }
  void show(const TextScreen& screen) override;
  void leave_view() override;
  std::optional<u16> next_key(int timeout_ms) override;
  void poll_keys(Keyboard& keyboard) override;
  void give_back_input(std::string_view bytes) override;
  void restore() override;

 private:
  bool start_curses();
  void show_plain(const TextScreen& screen);
  void end_plain_line();
  void set_colors();
  chtype attributes(std::uint8_t color) const;
  void paint();
  void catch_up();
  void use_key_mode();
  void read_available();
  void settle_escape_if_due();
  void queue(const ParsedKeys& keys);
  u16 take();

  int fd_ = -1;
  termios key_mode_{};
  // Our key mode is set (not ncurses' own, not the original).
  bool key_mode_on_ = false;
  FILE* file_ = nullptr;
  SCREEN* curses_ = nullptr;
  bool curses_failed_ = false;
  // No cursor addressing: the screen is written as plain text.
  bool plain_ = false;
  PlainTextView plain_view_;
  std::uint64_t plain_version_ = ~std::uint64_t{0};
  bool colors_ = false;
  bool sixteen_colors_ = false;
  // The screen last shown, for redraws after a stop or a resize.
  TextScreen shown_;
  bool shown_any_ = false;
  std::uint64_t shown_version_ = 0;

  KeyParser parser_;
  std::deque<u16> queue_;
  std::int64_t last_byte_ms_ = 0;
  // End of file or a hang-up: no more keys will come.
  bool gone_ = false;
};

CursesTerminal::CursesTerminal() {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  termios original{};
  if (tcgetattr(fd, &original) != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
  // Like curses' cbreak, noecho and nonl: keys one at a time and unechoed,
  // Enter as the CR it sends, Ctrl-C still a signal. Output is untouched, so
  // that text written to standard output while the view is left looks as
  // the shell's does.
  key_mode_ = original;
  key_mode_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL);
  key_mode_.c_lflag |= ISIG;
  key_mode_.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR);
  key_mode_.c_cc[VMIN] = 1;
  key_mode_.c_cc[VTIME] = 0;

  StopHeld held;
  take_terminal_signals(fd, original, [] { endwin(); });
}

CursesTerminal::~CursesTerminal() {
  if (fd_ < 0) return;
  restore();
  StopHeld held;
  if (curses_) delscreen(curses_);
  if (file_) std::fclose(file_);
  give_back_terminal_signals();
  close(fd_);
}

void CursesTerminal::use_key_mode() {
  if (key_mode_on_ || terminal_signals.view_on_screen) return;
  // Refused, keys would come a line at a time and echoed: tried again at
  // the next use rather than taken as set.
  key_mode_on_ = tcsetattr(fd_, TCSADRAIN, &key_mode_) == 0;
}

// Started on the first show only: answers piped in with no dialogue shown
// never touch the screen.
bool CursesTerminal::start_curses() {
  if (curses_) return true;
  if (curses_failed_ || plain_) return false;
  const TerminalChoice choice = choose_terminal_type(fd_);
  // Before the view takes the screen, so that it stays on the shell's.
  if (!choice.note.empty()) {
    std::fputs((choice.note + "\n").c_str(), stderr);
    std::fflush(stderr);
  }
  if (choice.plain) {
    plain_ = true;
    return false;
  }
  // ncurses keeps the modes it finds as the ones endwin goes back to: ours,
  // so that keys typed while the view is left are not echoed.
  use_key_mode();
  const int copy = fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  file_ = copy < 0 ? nullptr : fdopen(copy, "r+");
  if (!file_) {
    if (copy >= 0) close(copy);
    curses_failed_ = true;
    return false;
  }
  curses_ = newterm(choice.type.empty() ? nullptr : choice.type.c_str(), file_, file_);
  if (!curses_) {
    // Out of memory, most likely: the screen cannot be drawn, but keys
    // still work.
    std::fclose(file_);
    file_ = nullptr;
    curses_failed_ = true;
    return false;
  }
  set_term(curses_);
  terminal_signals.view_on_screen = 1;
  key_mode_on_ = false;
  cbreak();
  noecho();
  nonl();
  keypad(stdscr, FALSE);
  intrflush(stdscr, FALSE);
  // Keys are read from the descriptor here, never through curses: its check
  // for keys waiting would only put off drawing the screen while they do.
  typeahead(-1);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  curs_set(1);
  set_colors();
  set_leave_view_sequence(leave_view_sequence().c_str());
  return true;
}

void CursesTerminal::set_colors() {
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

chtype CursesTerminal::attributes(std::uint8_t color) const {
  const Shade& shade = palette[color & 0x0F];
  const chtype bold = shade.bright && !sixteen_colors_ ? A_BOLD : A_NORMAL;
  if (!colors_) return bold;
  return static_cast<chtype>(COLOR_PAIR((color & 0x0F) + 1)) | bold;
}

void CursesTerminal::paint() {
  const Viewport view = viewport_for(getmaxy(stdscr), getmaxx(stdscr), shown_.cursor_row(), shown_.cursor_column());
  werase(stdscr);
  for (int r = 0; r < view.rows; ++r) {
    for (int c = 0; c < view.columns; ++c) {
      const Cell& cell = shown_.at(view.top + r, view.left + c);
      const auto byte = static_cast<unsigned char>(cell.ch);
      // One cell each: a control character or a stray byte of a multi-byte
      // character would otherwise take several, or none.
      const chtype ch = byte >= 0x20 && byte < 0x7F ? byte : byte < 0x20 ? ' ' : '?';
      // The last cell of the last row reports an error, as the cursor cannot
      // move past it; the cell is drawn all the same.
      mvwaddch(stdscr, r, c, ch | attributes(cell.color));
    }
  }
  if (view.rows > 0 && view.columns > 0) {
    wmove(stdscr, shown_.cursor_row() - view.top, shown_.cursor_column() - view.left);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

// What the signal handlers left: a view ended by a stop is shown again, a
// new size is taken.
void CursesTerminal::catch_up() {
  const bool back_from_stop = terminal_signals.stopped_in_view;
  terminal_signals.stopped_in_view = 0;
  bool resized = terminal_signals.resized;
  terminal_signals.resized = 0;
  if (resized && curses_) {
    winsize size{};
    if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      resize_term(size.ws_row, size.ws_col);
    }
    // The terminal may have moved or dropped what was on it.
    clearok(curscr, TRUE);
  } else {
    resized = false;
  }
  if (!curses_ || !shown_any_ || gone_) return;
  if (back_from_stop || (resized && terminal_signals.view_on_screen)) {
    terminal_signals.view_on_screen = 1;
    key_mode_on_ = false;
    paint();
  }
}

void CursesTerminal::show(const TextScreen& screen) {
  if (fd_ < 0 || gone_) return;
  if (plain_) {
    show_plain(screen);
    return;
  }
  // Nothing new and nothing to catch up on, the common case when a rejected
  // answer's prompt is written again over itself (once per character of a
  // rejected line of piped input, which may be megabytes long): no need to
  // hold Ctrl-Z off. A stop arriving just after this is caught up on by the
  // next show or key poll.
  if (shown_any_ && screen.version() == shown_version_ && terminal_signals.view_on_screen &&
      !terminal_signals.stopped_in_view && !terminal_signals.resized) {
    return;
  }
  StopHeld held;
  catch_up();
  if (!start_curses()) {
    if (plain_) show_plain(screen);
    return;
  }
  const bool entering = !terminal_signals.view_on_screen;
  if (!entering && shown_any_ && screen.version() == shown_version_) return;
  shown_ = screen;
  shown_any_ = true;
  shown_version_ = screen.version();
  // After endwin, the refresh in paint enters the view again.
  terminal_signals.view_on_screen = 1;
  key_mode_on_ = false;
  paint();
}

void CursesTerminal::show_plain(const TextScreen& screen) {
  if (screen.version() == plain_version_) return;
  plain_version_ = screen.version();
  use_key_mode();
  write_to_terminal(fd_, plain_view_.update(screen));
}

// What comes next (standard output, the shell) starts a line of its own;
// a later show writes the cursor's row again.
void CursesTerminal::end_plain_line() {
  if (!plain_) return;
  write_to_terminal(fd_, plain_view_.end_line());
  plain_version_ = ~std::uint64_t{0};
}

void CursesTerminal::leave_view() {
  if (fd_ < 0) return;
  end_plain_line();
  StopHeld held;
  // A view ended by a stop is not to come back now; the stop handler left
  // ncurses' modes set, as it found them.
  const bool was_in_view = terminal_signals.view_on_screen || terminal_signals.stopped_in_view;
  terminal_signals.stopped_in_view = 0;
  if (terminal_signals.view_on_screen) {
    endwin();
    terminal_signals.view_on_screen = 0;
  }
  if (!was_in_view) return;
  // Keys still come one at a time, unechoed; output is the shell's again.
  key_mode_on_ = false;
  use_key_mode();
}

void CursesTerminal::queue(const ParsedKeys& keys) {
  for (const u16 key : keys) queue_.push_back(key);
}

u16 CursesTerminal::take() {
  const u16 key = queue_.front();
  queue_.pop_front();
  return key;
}

void CursesTerminal::settle_escape_if_due() {
  if (parser_.pending() && now_ms() - last_byte_ms_ >= escape_wait_ms) queue(parser_.timeout());
}

// Reads what the terminal has without waiting: poll first, as the file
// stays blocking for ncurses' writes.
void CursesTerminal::read_available() {
  unsigned char bytes[256];
  // Each byte completes at most two keys.
  while (!gone_ && queue_.size() + 2 * sizeof bytes <= queue_limit) {
    pollfd input{fd_, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) return;
    if (input.revents & POLLNVAL) {
      gone_ = true;
      break;
    }
    const ssize_t got = read(fd_, bytes, sizeof bytes);
    if (got > 0) {
      last_byte_ms_ = now_ms();
      for (ssize_t i = 0; i < got; ++i) queue(parser_.feed(bytes[i]));
      continue;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // End of file, or EIO after a hang-up.
    gone_ = true;
  }
  // Nothing more will settle a held ESC.
  if (gone_) queue(parser_.timeout());
}

std::optional<u16> CursesTerminal::next_key(int timeout_ms) {
  if (fd_ < 0) return std::nullopt;
  StopHeld held;
  catch_up();
  if (!queue_.empty()) return take();
  if (gone_) return std::nullopt;
  use_key_mode();
  const std::optional<std::int64_t> deadline = key_deadline(now_ms(), timeout_ms);
  for (;;) {
    read_available();
    settle_escape_if_due();
    if (!queue_.empty()) return take();
    if (gone_ || pending_signal() != 0) return std::nullopt;

    std::optional<std::int64_t> escape_due;
    if (parser_.pending()) escape_due = last_byte_ms_ + escape_wait_ms;
    const std::optional<std::int64_t> wait = key_sleep_ms(now_ms(), deadline, escape_due);
    if (!wait) return std::nullopt;

    pollfd input{fd_, POLLIN, 0};
    const timespec sleep{static_cast<time_t>(*wait / 1000), static_cast<long>(*wait % 1000) * 1000000L};
    // Ctrl-Z and the ending signals are let in only during the wait itself.
    const int ready = ppoll(&input, 1, &sleep, &held.previous());
    if (ready < 0) {
      if (errno != EINTR) {
        gone_ = true;
        queue(parser_.timeout());
        continue;
      }
      // A signal: an ending one is the caller's to act on; after anything
      // else (a stop, a resize) the screen is put right and the wait goes on.
      if (pending_signal() != 0) return std::nullopt;
      catch_up();
    }
  }
}

void CursesTerminal::poll_keys(Keyboard& keyboard) {
  if (fd_ < 0) return;
  StopHeld held;
  catch_up();
  if (!gone_) {
    use_key_mode();
    read_available();
    settle_escape_if_due();
  }
  while (!queue_.empty()) keyboard.push(take());
}

void CursesTerminal::give_back_input(std::string_view bytes) {
  if (bytes.empty()) return;
  last_byte_ms_ = now_ms();
  for (const char b : bytes) queue(parser_.feed(static_cast<unsigned char>(b)));
}

void CursesTerminal::restore() {
  if (fd_ < 0) return;
  end_plain_line();
  StopHeld held;
  terminal_signals.stopped_in_view = 0;
  if (terminal_signals.view_on_screen) {
    endwin();
    terminal_signals.view_on_screen = 0;
  }
  // Refused only when the terminal is gone (a hang-up), and then no one is
  // left to meet its modes.
  tcsetattr(fd_, TCSADRAIN, &terminal_signals.original);
  key_mode_on_ = false;
}

}  // namespace

std::unique_ptr<Terminal> make_curses_terminal() { return std::make_unique<CursesTerminal>(); }

}  // namespace gyro

// Last of all: term.h defines lower-case macros (columns, lines, tab...).
#include <term.h>

namespace gyro {
namespace {

// What endwin sends to leave the view: attributes off, the cursor as
// normal, the shell's screen back.
// Through tputs, which turns the descriptions' padding marks ("$<2>") into
// what the terminal needs.
std::string* collected_sequence = nullptr;
int collect_character(int c) {
  collected_sequence->push_back(static_cast<char>(c));
  return c;
}

std::string leave_view_sequence() {
  std::string sequence;
  collected_sequence = &sequence;
  for (const char* name : {"sgr0", "cnorm", "rmcup"}) {
    const char* capability = tigetstr(name);
    if (capability != nullptr && capability != reinterpret_cast<char*>(-1)) tputs(capability, 1, collect_character);
  }
  collected_sequence = nullptr;
  return sequence;
}

// Whether the database describes the type (nullptr: TERM's) and, if so,
// whether its cursor can be moved. Asked before newterm, which would fail on
// an unknown type but keep some of its memory.
std::optional<bool> described_with_cursor_addressing(const char* type, int fd) {
  int found = 0;
  if (setupterm(type, fd, &found) != OK) return std::nullopt;
  const char* move = tigetstr("cup");
  const bool addressing = move != nullptr && move != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return addressing;
}

// Most terminals today take xterm's sequences; the others after it are
// older and plainer, for a database that lacks it.
constexpr const char* fallback_types[] = {"xterm-256color", "vt100", "ansi"};

TerminalChoice choose_terminal_type(int fd) {
  const char* term = std::getenv("TERM");
  const bool term_set = term != nullptr && *term != '\0';
  if (term_set) {
    if (const std::optional<bool> addressing = described_with_cursor_addressing(nullptr, fd)) {
      return {"", !*addressing, ""};
    }
  }
  const std::string problem =
      term_set ? "the terminal type \"" + std::string{term} + "\" is unknown here" : std::string{"TERM is not set"};
  for (const char* type : fallback_types) {
    const std::optional<bool> addressing = described_with_cursor_addressing(type, fd);
    if (addressing && *addressing) return {type, false, "gyroglyphicon: " + problem + "; drawing as for " + type};
  }
  return {"", true, "gyroglyphicon: " + problem + "; writing the text screen as plain text"};
}

}  // namespace
}  // namespace gyro
