// The controlling terminal: the text screen drawn through ncurses (or as
// plain text), keys read as bytes from the same terminal and turned into
// codes, its modes set and given back, and what Ctrl-Z and a resize left to
// catch up on.
//
// ncurses only draws. Its input side is never used: keypad and wgetch would
// decide on their own how long to wait after an ESC, and its input buffer
// would compete with ours for the bytes.
#include "backends/terminal/curses_terminal.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>

#include "backends/posix/stop_and_resize_signals.h"
#include "backends/terminal/key_reading.h"
#include "models/keys/keyboard_buffer.h"
#include "backends/terminal/terminal_description.h"
#include "backends/terminal/terminal_modes.h"
#include "backends/terminal/text_view_drawing.h"
#include "models/text/text_screen.h"

namespace gyro {
namespace {

class CursesTerminal final : public Terminal {
 public:
  explicit CursesTerminal(TerminalSignals& signals);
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
  bool start_view();
  void show_plain(const TextScreen& screen);
  void end_plain_line();
  void paint();
  void catch_up();
  void use_key_mode() { modes_->use_key_mode(fd_, signals_.view_on_screen); }
  // ncurses' own modes are on while the view is: ours again at the next use.
  void view_entered();
  void end_view();

  TerminalSignals& signals_;
  int fd_ = -1;
  std::optional<TerminalModes> modes_;
  CursesTextView view_;
  // No cursor addressing: the screen is written as plain text.
  bool plain_ = false;
  PlainTextOutput plain_output_;
  // The screen last shown, for redraws after a stop or a resize.
  TextScreen shown_;
  bool shown_any_ = false;
  std::uint64_t shown_version_ = 0;
  KeyReader keys_;
};

CursesTerminal::CursesTerminal(TerminalSignals& signals) : signals_(signals) {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  termios original{};
  if (tcgetattr(fd, &original) != 0) {
    close(fd);
    return;
  }
  fd_ = fd;
  modes_.emplace(original);
  StopHeld held;
  signals_.take(fd, original, CursesTextView::end_current);
}

CursesTerminal::~CursesTerminal() {
  if (fd_ < 0) return;
  restore();
  StopHeld held;
  view_.release();
  signals_.give_back();
  close(fd_);
}

void CursesTerminal::view_entered() {
  signals_.view_on_screen = 1;
  modes_->forget();
}

void CursesTerminal::end_view() {
  view_.end();
  signals_.view_on_screen = 0;
}

// Started on the first show only: answers piped in with no dialogue shown
// never touch the screen.
bool CursesTerminal::start_view() {
  if (view_.started()) return true;
  if (view_.failed() || plain_) return false;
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
  if (!view_.start(fd_, choice.type)) return false;
  view_entered();
  signals_.set_leave_view_sequence(leave_view_sequence().c_str());
  return true;
}

void CursesTerminal::paint() { view_.paint(shown_); }

// What the signal handlers left: a view ended by a stop is shown again, a
// new size is taken.
void CursesTerminal::catch_up() {
  const bool back_from_stop = signals_.stopped_in_view;
  signals_.stopped_in_view = 0;
  const bool resized = signals_.resized && view_.started();
  signals_.resized = 0;
  if (resized) view_.take_new_size(fd_);
  if (!view_.started() || !shown_any_ || keys_.gone()) return;
  if (back_from_stop || (resized && signals_.view_on_screen)) {
    view_entered();
    paint();
  }
}

void CursesTerminal::show(const TextScreen& screen) {
  if (fd_ < 0 || keys_.gone() || signals_.picture_given_back) return;
  if (plain_) {
    show_plain(screen);
    return;
  }
  // Nothing new and nothing to catch up on, the common case when a rejected
  // answer's prompt is written again over itself (once per character of a
  // rejected line of piped input, which may be megabytes long): no need to
  // hold Ctrl-Z off. A stop arriving just after this is caught up on by the
  // next show or key poll.
  if (shown_any_ && screen.version() == shown_version_ && signals_.view_on_screen && !signals_.stopped_in_view &&
      !signals_.resized) {
    return;
  }
  StopHeld held;
  catch_up();
  if (!start_view()) {
    if (plain_) show_plain(screen);
    return;
  }
  const bool entering = !signals_.view_on_screen;
  if (!entering && shown_any_ && screen.version() == shown_version_) return;
  shown_ = screen;
  shown_any_ = true;
  shown_version_ = screen.version();
  // After endwin, the refresh in paint enters the view again.
  view_entered();
  paint();
}

void CursesTerminal::show_plain(const TextScreen& screen) {
  if (!plain_output_.changed(screen)) return;
  use_key_mode();
  plain_output_.write(fd_, screen);
}

void CursesTerminal::end_plain_line() {
  if (plain_) plain_output_.end_line(fd_);
}

void CursesTerminal::leave_view() {
  if (fd_ < 0) return;
  end_plain_line();
  StopHeld held;
  // A view ended by a stop is not to come back now; the stop handler left
  // ncurses' modes set, as it found them.
  const bool was_in_view = signals_.view_on_screen || signals_.stopped_in_view;
  signals_.stopped_in_view = 0;
  if (signals_.view_on_screen) end_view();
  if (!was_in_view) return;
  // Keys still come one at a time, unechoed; output is the shell's again.
  modes_->forget();
  use_key_mode();
}

std::optional<u16> CursesTerminal::next_key(int timeout_ms) {
  if (fd_ < 0) return std::nullopt;
  StopHeld held;
  catch_up();
  if (keys_.has_key()) return keys_.take();
  if (keys_.gone()) return std::nullopt;
  use_key_mode();
  // Ctrl-Z and the ending signals are let in only during the wait itself.
  return keys_.wait(fd_, timeout_ms, held.previous(), [this] { catch_up(); });
}

void CursesTerminal::poll_keys(Keyboard& keyboard) {
  if (fd_ < 0) return;
  StopHeld held;
  catch_up();
  if (!keys_.gone()) {
    use_key_mode();
    keys_.read_now(fd_);
  }
  while (keys_.has_key()) keyboard.push(keys_.take());
}

void CursesTerminal::give_back_input(std::string_view bytes) { keys_.give_back(bytes); }

void CursesTerminal::restore() {
  if (fd_ < 0) return;
  end_plain_line();
  StopHeld held;
  signals_.stopped_in_view = 0;
  if (signals_.view_on_screen) end_view();
  modes_->restore(fd_, signals_.original_modes());
}

}  // namespace

std::unique_ptr<Terminal> make_curses_terminal(TerminalSignals& signals) {
  return std::make_unique<CursesTerminal>(signals);
}

}  // namespace gyro
