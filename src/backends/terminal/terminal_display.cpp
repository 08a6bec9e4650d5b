// The picture in the user's own terminal, when no window opens. The text
// view is left (the terminal backend keeps reading the keys), the alternate
// screen entered, and a worker thread sends the frames: the drawing only
// copies the surface at a frame's boundary, so encoding and a slow terminal
// never slow it.
#include "backends/terminal/terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "backends/terminal/image_encoders.h"
#include "models/keyboard_buffer.h"
#include "models/surface.h"
#include "models/status_row.h"
#include "models/terminal_picture.h"
#include "models/terminal_replies.h"
#include "backends/posix/stop_and_resize_signals.h"

namespace gyro {
namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned kitty_image_id = 31;
// A terminal that does not answer at all is given this long.
constexpr int query_limit_ms = 200;
// The title's count a few times a second.
constexpr auto title_interval = std::chrono::milliseconds(250);
// The still picture wakes this often when nothing happens: keys, a resize
// and signals wake it at once.
constexpr int still_wait_ms = 500;
// Longer than the terminal backend waits for the rest of an escape sequence.
constexpr auto input_settle_time = std::chrono::milliseconds(100);

// Push the title, the alternate screen, no cursor, a clear screen.
constexpr std::string_view enter_sequence = "\x1b[22;0t\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";
// The screen cleared, the cursor back, the shell's screen and title again.
constexpr std::string_view leave_sequence = "\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?1049l\x1b[23;0t";

// At most 60 frames a second in cells, 30 in images.
std::chrono::milliseconds frame_interval(DisplayKind kind) {
  return std::chrono::milliseconds(kind == DisplayKind::cells ? 17 : 34);
}

// False when the terminal is gone.
bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, 100);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

struct TerminalSize {
  int columns = 0;
  int rows = 0;
  int x_pixels = 0;
  int y_pixels = 0;
  bool operator==(const TerminalSize&) const = default;
};

TerminalSize size_of(int fd, const std::optional<PixelSize>& answered) {
  winsize w{};
  if (ioctl(fd, TIOCGWINSZ, &w) != 0) return {};
  TerminalSize size{w.ws_col, w.ws_row, w.ws_xpixel, w.ws_ypixel};
  if ((size.x_pixels == 0 || size.y_pixels == 0) && answered) {
    size.x_pixels = answered->width;
    size.y_pixels = answered->height;
  }
  return size;
}

class TerminalPictureDisplay final : public Display {
 public:
  // status_row: where the title is cut short or not shown, the count on
  // the bottom row, the picture above it.
  TerminalPictureDisplay(int fd, bool owns_fd, DisplayKind kind, std::optional<PixelSize> answered,
                         UserDisplayLinks links, bool titles, bool status_row = false)
      : fd_(fd),
        owns_fd_(owns_fd),
        kind_(kind),
        answered_(answered),
        links_(std::move(links)),
        titles_(titles),
        status_row_(status_row) {
    if (kind_ == DisplayKind::kitty) off_sequence_ = "\x1b\\" + kitty_delete_command(kitty_image_id);
    // A stop in the middle of an image: its string ended first.
    if (kind_ == DisplayKind::sixel) off_sequence_ = "\x1b\\";
    off_sequence_ += leave_sequence;
  }
  ~TerminalPictureDisplay() override {
    close();
    if (owns_fd_) ::close(fd_);
  }

  std::optional<std::string> open() override {
    if (links_.keys != nullptr) links_.keys->leave_view();
    opened_ = true;
    terminal_signals.picture_off_length = off_sequence_.size();
    terminal_signals.picture_off = off_sequence_.data();
    terminal_signals.picture_stopped = 0;
    reenter_ = true;
    quit_ = false;
    worker_ = std::thread([this] { work(); });
    return std::nullopt;
  }

  void present(const Surface& surface) override {
    if (!opened_) return;
    note_passes();
    std::lock_guard lock(mutex_);
    latest_ = surface;
    fresh_ = true;
    wake_.notify_one();
  }

  void pump_events(Keyboard& keyboard) override {
    if (!opened_) return;
    catch_up_on_stop();
    if (lost_) keyboard.request_close();
    if (links_.keys != nullptr) links_.keys->poll_keys(keyboard);
  }

  void wait_events(Keyboard& keyboard, int timeout_ms) override {
    if (!opened_) return;
    note_passes();
    {
      // The title may have something new to say, and a resize is seen here.
      std::lock_guard lock(mutex_);
      nudged_ = true;
      wake_.notify_one();
    }
    // Soon after keys, the short wait the caller asked for: a lone Esc is
    // settled only by time passing. Otherwise sleep until the terminal has
    // something.
    const bool keys_recently = Clock::now() - last_input_ < input_settle_time;
    const int wait = keys_recently ? timeout_ms : std::max(timeout_ms, still_wait_ms);
    pollfd input{fd_, POLLIN, 0};
    const int ready = poll(&input, 1, wait);
    if (ready > 0 && (input.revents & POLLIN) != 0) last_input_ = Clock::now();
    // Hung up: no key will come, and the poll would return at once forever.
    if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) lost_ = true;
    pump_events(keyboard);
  }

  void close() override {
    if (!opened_) return;
    opened_ = false;
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
      wake_.notify_one();
    }
    worker_.join();
    terminal_signals.picture_off = nullptr;
    terminal_signals.picture_off_length = 0;
    // Taken off by a stop already: the terminal is the shell's.
    const bool taken_off = terminal_signals.picture_stopped;
    terminal_signals.picture_stopped = 0;
    if (!lost_ && !taken_off) write_all(fd_, off_sequence_);
  }

  bool lost() const override { return lost_; }

  TerminalDisplayStats stats() const { return {frames_.load(), bytes_.load()}; }

 private:
  void note_passes() {
    if (!links_.passes) return;
    const PassCount count = links_.passes();
    std::lock_guard lock(mutex_);
    count_ = count;
  }

  // Back from Ctrl-Z: the stop handler took the picture off.
  void catch_up_on_stop() {
    if (!terminal_signals.picture_stopped) return;
    // The rest of a frame begun before the stop is not to follow now, on the
    // shell's screen, but the picture anew.
    suspended_ = true;
    terminal_signals.picture_stopped = 0;
    std::lock_guard lock(mutex_);
    reenter_ = true;
    wake_.notify_one();
  }

  // The worker's writes, one call for each piece: none once a stop took the
  // picture off, so that nothing of it lands on the shell's screen. (The
  // terminal lets one write call finish before the next, the stop
  // handler's, begins.)
  void write_out(std::string_view bytes) {
    constexpr std::size_t piece = 4096;
    while (!bytes.empty() && !lost_) {
      if (terminal_signals.picture_stopped || suspended_) return;
      const ssize_t n = write(fd_, bytes.data(), std::min(bytes.size(), piece));
      if (n > 0) {
        bytes_ += static_cast<std::uint64_t>(n);
        bytes.remove_prefix(static_cast<std::size_t>(n));
      } else if (n < 0 && errno == EAGAIN) {
        pollfd out{fd_, POLLOUT, 0};
        poll(&out, 1, 100);
      } else if (!(n < 0 && errno == EINTR)) {
        lost_ = true;
      }
    }
  }

  // The worker: the newest frame, at most one per frame interval, the
  // title now and then, and everything again after a resize or a stop.
  void work() {
    // Signals are the main thread's: their handlers must meet it.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    Surface surface;
    PassCount count;
    bool have_surface = false;
    Clock::time_point last_frame{};
    std::string title_shown;
    Clock::time_point last_title{};
    for (;;) {
      bool fresh = false;
      bool reenter = false;
      {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, title_interval, [this] { return quit_ || fresh_ || nudged_ || reenter_; });
        if (quit_) return;
        fresh = fresh_;
        reenter = reenter_;
        fresh_ = nudged_ = reenter_ = false;
        if (fresh) surface = latest_;
        count = count_;
      }
      have_surface = have_surface || fresh;
      const TerminalSize size = size_of(fd_, answered_);
      const bool resized = size != size_;
      size_ = size;
      if (reenter) {
        suspended_ = false;
        write_out(enter_sequence);
      }
      const bool redraw = reenter || resized;
      if (redraw) shown_ = {};
      if (have_surface && (fresh || redraw)) {
        // From its start: the interval includes the encoding.
        last_frame = Clock::now();
        send_frame(surface, redraw);
        frames_ += 1;
      }
      const std::string title = picture_title(count.passes, count.stopped, count.tempo, count.note);
      // The bottom row is cleared with the screen: written again then.
      const bool row_cleared = status_row_ && redraw;
      if (row_cleared || (title != title_shown && (redraw || Clock::now() - last_title >= title_interval))) {
        if (titles_) write_out("\x1b]2;" + title + "\x1b\\");
        if (status_row_) {
          write_out(status_row_bytes(picture_status(count.passes, count.stopped, count.tempo, count.note),
                                     size_.columns, size_.rows));
        }
        title_shown = title;
        last_title = Clock::now();
      }
      // No more than one frame per interval: what comes meanwhile waits.
      const auto next = last_frame + frame_interval(kind_);
      std::unique_lock lock(mutex_);
      wake_.wait_until(lock, next, [this] { return quit_ || reenter_; });
      if (quit_) return;
    }
  }

  void send_frame(const Surface& surface, bool redraw) {
    switch (kind_) {
      case DisplayKind::cells: {
        const ColourGrid grid = frame_colours(surface, fit_cells(size_.columns, picture_rows()));
        std::string bytes = redraw ? "\x1b[0m\x1b[2J" : "";
        bytes += cell_updates(grid, shown_);
        shown_ = grid;
        write_out(bytes);
        return;
      }
      case DisplayKind::sixel: {
        // One row short of the screen, so that the cursor below the image
        // never scrolls it.
        const int rows = picture_rows();
        const int height = rows > 1 ? size_.y_pixels * (rows - 1) / size_.rows : size_.y_pixels;
        const ColourGrid grid = frame_colours(surface, fit_pixels(size_.x_pixels, height));
        write_out((redraw ? "\x1b[2J\x1b[H" : "\x1b[H") + sixel_image(grid, standard_palette));
        return;
      }
      case DisplayKind::kitty: {
        const int height = size_.rows > 0 ? size_.y_pixels * picture_rows() / size_.rows : size_.y_pixels;
        const ColourGrid grid = frame_colours(surface, fit_pixels(size_.x_pixels, height));
        write_out((redraw ? "\x1b[2J\x1b[H" : "\x1b[H") +
                  kitty_image_commands(kitty_payload(grid, standard_palette), kitty_image_id));
        return;
      }
      default: return;
    }
  }

  // The rows the picture may take: all but the status row.
  int picture_rows() const { return status_row_ && size_.rows > 1 ? size_.rows - 1 : size_.rows; }

  const int fd_;
  const bool owns_fd_;
  const DisplayKind kind_;
  const std::optional<PixelSize> answered_;
  UserDisplayLinks links_;
  const bool titles_;
  const bool status_row_;
  std::string off_sequence_;
  bool opened_ = false;
  Clock::time_point last_input_{};
  std::atomic<bool> lost_{false};
  // From the end of a stop until the worker has entered the picture again.
  std::atomic<bool> suspended_{false};

  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable wake_;
  Surface latest_;
  bool fresh_ = false;
  bool nudged_ = false;
  bool reenter_ = false;
  bool quit_ = false;
  PassCount count_;

  // The worker's own.
  TerminalSize size_;
  ColourGrid shown_;
  std::atomic<std::uint64_t> frames_{0};
  std::atomic<std::uint64_t> bytes_{0};
};

// What the terminal answers to the one query round, and its text area in
// pixels; keys typed meanwhile go back to the keys.
struct Probe {
  TerminalAnswers answers;
  std::optional<PixelSize> text_area;
};

// kitty_query: false where the query would show as text or as a title.
Probe ask_terminal(int fd, Terminal* keys, bool kitty_query_too) {
  termios before{};
  const bool have_modes = tcgetattr(fd, &before) == 0;
  if (have_modes) {
    // Answers come unechoed and at once, not when a line ends.
    termios quiet = before;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &quiet);
  }
  ReplyScanner scanner;
  const std::string query = (kitty_query_too ? std::string{kitty_query} : "") + std::string{size_and_attributes_query};
  if (write_all(fd, query)) {
    const auto deadline = Clock::now() + std::chrono::milliseconds(query_limit_ms);
    while (!scanner.finished()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) break;
      pollfd input{fd, POLLIN, 0};
      const int ready = poll(&input, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || (input.revents & POLLIN) == 0) break;
      char bytes[512];
      const ssize_t got = read(fd, bytes, sizeof bytes);
      if (got <= 0) break;
      scanner.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
    }
  }
  if (have_modes) tcsetattr(fd, TCSANOW, &before);
  if (keys != nullptr) keys->give_back_input(scanner.take_other_bytes());
  return {scanner.answers(), scanner.text_area()};
}

// Tries the window, then the terminal, as the setting and the terminal's
// answers allow; then stands for whichever opened.
class UserDisplay final : public Display {
 public:
  UserDisplay(std::unique_ptr<Display> window, UserDisplayLinks links)
      : window_(std::move(window)), links_(std::move(links)) {}

  std::optional<std::string> open() override {
    active_ = nullptr;
    const DisplaySetting setting = read_setting();
    DisplayFacts facts;
    facts.setting = setting;
    std::optional<std::string> window_failure = "no window tried";
    if (tries_window(setting) && window_) {
      window_failure = window_->open();
      if (!window_failure) {
        active_ = window_.get();
        return std::nullopt;
      }
    }
    if (setting == DisplaySetting::window) return window_failure;
    const int fd = links_.keys != nullptr && links_.keys->available()
                       ? ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)
                       : -1;
    facts.terminal = fd >= 0;
    facts.multiplexer = in_multiplexer(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"));
    // The Linux console prints what it does not know of APC and OSC strings.
    const char* term = std::getenv("TERM");
    const bool linux_console = term != nullptr && std::string_view{term}.starts_with("linux");
    facts.dumb = dumb_terminal(term);
    Probe probe;
    if (fd >= 0 && setting != DisplaySetting::cells) {
      probe = ask_terminal(fd, links_.keys, !facts.multiplexer && !linux_console);
      if (asks_terminal(setting)) facts.answers = probe.answers;
    }
    const DisplayKind kind = choose_display(facts);
    if (kind == DisplayKind::none) {
      if (fd >= 0) ::close(fd);
      return tries_window(setting) ? window_failure : std::optional<std::string>{"no terminal to show it in"};
    }
    // tmux and screen cut a long title short; the Linux console shows none.
    const bool status_row = facts.multiplexer || linux_console;
    terminal_ = std::make_unique<TerminalPictureDisplay>(fd, true, kind, probe.text_area, links_, !linux_console,
                                                         status_row);
    active_ = terminal_.get();
    return terminal_->open();
  }

  void present(const Surface& surface) override {
    if (active_) active_->present(surface);
  }
  void pump_events(Keyboard& keyboard) override {
    if (active_) active_->pump_events(keyboard);
  }
  void wait_events(Keyboard& keyboard, int timeout_ms) override {
    if (active_) active_->wait_events(keyboard, timeout_ms);
  }
  void close() override {
    if (active_) active_->close();
  }
  bool lost() const override { return active_ != nullptr && active_->lost(); }
  std::string trouble() const override { return active_ != nullptr ? active_->trouble() : std::string{}; }

 private:
  DisplaySetting read_setting() {
    if (links_.setting) return *links_.setting;
    const char* value = std::getenv("GYROGLYPHICON_DISPLAY");
    const DisplaySettingRead read = read_display_setting(value);
    if (read.unknown && links_.tell) {
      links_.tell(std::string{"gyroglyphicon: GYROGLYPHICON_DISPLAY="} + value +
                  " is none of window, terminal, kitty, sixel, cells: choosing by itself");
    }
    return read.setting;
  }

  std::unique_ptr<Display> window_;
  UserDisplayLinks links_;
  std::unique_ptr<Display> terminal_;
  Display* active_ = nullptr;
};

// A user display with a key terminal of its own.
class DisplayWithKeys final : public Display {
 public:
  DisplayWithKeys(std::unique_ptr<Terminal> keys, UserDisplayLinks links) : keys_(std::move(keys)) {
    links.keys = keys_.get();
    if (!links.setting) {
      // The terminal in any case; a way of showing it may be chosen by hand.
      const DisplaySetting chosen = read_display_setting(std::getenv("GYROGLYPHICON_DISPLAY")).setting;
      const bool by_hand = chosen == DisplaySetting::kitty || chosen == DisplaySetting::sixel ||
                           chosen == DisplaySetting::cells;
      links.setting = by_hand ? chosen : DisplaySetting::terminal;
    }
    display_ = std::make_unique<UserDisplay>(nullptr, std::move(links));
  }
  ~DisplayWithKeys() override { DisplayWithKeys::close(); }
  std::optional<std::string> open() override {
    std::optional<std::string> failure = display_->open();
    if (failure) keys_->restore();
    return failure;
  }
  void present(const Surface& surface) override { display_->present(surface); }
  void pump_events(Keyboard& keyboard) override { display_->pump_events(keyboard); }
  void wait_events(Keyboard& keyboard, int timeout_ms) override { display_->wait_events(keyboard, timeout_ms); }
  void close() override {
    display_->close();
    keys_->restore();
  }
  bool lost() const override { return display_->lost(); }
  std::string trouble() const override { return display_->trouble(); }

 private:
  std::unique_ptr<Terminal> keys_;
  std::unique_ptr<Display> display_;
};

}  // namespace

std::unique_ptr<Display> make_terminal_display_with_keys(std::unique_ptr<Terminal> keys, UserDisplayLinks links) {
  return std::make_unique<DisplayWithKeys>(std::move(keys), std::move(links));
}

std::unique_ptr<Display> make_user_display(std::unique_ptr<Display> window, UserDisplayLinks links) {
  return std::make_unique<UserDisplay>(std::move(window), std::move(links));
}

std::unique_ptr<Display> make_terminal_display(int fd, DisplayKind kind, UserDisplayLinks links) {
  return std::make_unique<TerminalPictureDisplay>(fd, false, kind, std::nullopt, std::move(links), true);
}

TerminalDisplayStats terminal_display_stats(const Display& display) {
  const auto* terminal = dynamic_cast<const TerminalPictureDisplay*>(&display);
  return terminal != nullptr ? terminal->stats() : TerminalDisplayStats{};
}

}  // namespace gyro
