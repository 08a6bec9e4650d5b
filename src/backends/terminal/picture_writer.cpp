/*
 * Runs the thread that fits, encodes and writes the newest surface at a limited rate. Callers
 * leave a surface, counts and request flags under the mutex; the loop copies them and clears the
 * flags in one locked step, then encodes and writes unlocked, so a slow terminal does not hold
 * callers up. Stopping uses two flags: an atomic one that a write under way can see, and one under
 * the mutex that wakes the sleeping loop. A failed write marks the terminal lost, and later writes
 * are skipped.
 */
#include "backends/terminal/picture_writer.h"

#include <signal.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>

#include "backends/terminal/image_encoders.h"
#include "models/display/terminal_picture.h"
#include "models/display/picture_title.h"
#include "models/display/status_row.h"

namespace gyro {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The title's count a few times a second.
constexpr auto title_interval = std::chrono::milliseconds(250);

// Push the title, the alternate screen, no cursor, a clear screen.
constexpr std::string_view enter_sequence = "\x1b[22;0t\x1b[?1049h\x1b[?25l\x1b[0m\x1b[2J";

// At most 60 frames a second in cells, 30 in images.
std::chrono::milliseconds frame_interval(DisplayKind kind) {
  // Rounded up to keep under the limits: 1000 / 17 is about 58 frames a second, 1000 / 34 about
  // 29.
  return std::chrono::milliseconds(kind == DisplayKind::cells ? 17 : 34);
}

}  // namespace

PictureWriter::PictureWriter(const PictureSetup& setup, WriteGate& gate) : setup_(setup), gate_(gate) {}

// Needs a new writer or one already stopped: assigning to a std::thread that is still joinable
// ends the program.
void PictureWriter::start() {
  stopping_ = false;
  quit_ = false;
  reenter_ = true;
  thread_ = std::thread([this] { work(); });
}

void PictureWriter::stop() {
  if (!thread_.joinable()) return;
  // Set before taking the lock, as a write under way watches only this flag and would otherwise
  // keep join() waiting.
  stopping_ = true;
  {
    std::lock_guard lock(mutex_);
    // Changed under the mutex, so the thread cannot miss the wake between testing its condition
    // and falling asleep.
    quit_ = true;
    wake_.notify_one();
  }
  thread_.join();
}

void PictureWriter::hand_over(const Surface& surface) {
  std::lock_guard lock(mutex_);
  latest_ = surface;
  fresh_ = true;
  wake_.notify_one();
}

void PictureWriter::nudge() {
  std::lock_guard lock(mutex_);
  nudged_ = true;
  wake_.notify_one();
}

void PictureWriter::enter_again() {
  std::lock_guard lock(mutex_);
  reenter_ = true;
  wake_.notify_one();
}

// Wakes nobody: the loop comes round by itself within the title interval and picks the count up
// then.
void PictureWriter::count_passes(const PassCount& count, const std::string& note) {
  std::lock_guard lock(mutex_);
  count_ = count;
  note_ = note;
}

TextArea PictureWriter::picture_area() const {
  TextArea area{size_.columns, size_.rows, size_.x_pixels, size_.y_pixels};
  if (!setup_.status_row || area.rows <= 1) return area;
  // Scaled with the old row count, so before the decrement: 480 pixels over 24 rows leave 480 * 23
  // / 24 = 460.
  area.y_pixels = area.y_pixels * (area.rows - 1) / area.rows;
  area.rows -= 1;
  return area;
}

PictureWriter::TerminalSize PictureWriter::size_now() const {
  winsize w{};
  if (ioctl(setup_.fd, TIOCGWINSZ, &w) != 0) return {};
  TerminalSize size{w.ws_col, w.ws_row, w.ws_xpixel, w.ws_ypixel};
  // One missing side replaces both, so width and height come from the same source. A failed ioctl
  // has already returned all zeros.
  if ((size.x_pixels == 0 || size.y_pixels == 0) && setup_.answered) {
    size.x_pixels = setup_.answered->width;
    size.y_pixels = setup_.answered->height;
  }
  return size;
}

// One call for each piece, through the gate: none once a stop or a dying
// signal closed it, so that nothing of the picture follows their reset.
// Waits for a terminal that takes nothing until it does, or until stopped.
void PictureWriter::write_out(std::string_view bytes) {
  if (lost_ || stopping_) return;
  WriteRules rules;
  rules.piece = 4096;
  rules.gate = &gate_;
  rules.give_up = [this] { return stopping_.load(); };
  const Written written = write_all(setup_.fd, bytes, rules);
  bytes_ += written.bytes;
  // These errors mean the write was given up or interrupted, not that the terminal is gone; any
  // other short write sets lost_.
  const bool given_up = written.error == ECANCELED || written.error == EAGAIN || written.error == EINTR;
  if (!written.whole() && !given_up) lost_ = true;
}

void PictureWriter::work() {
  // Signals are the main thread's: their handlers must meet it.
  sigset_t all;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, nullptr);
  Surface surface;
  PassCount count;
  std::string note;
  bool have_surface = false;
  SteadyClock::time_point last_frame{};
  std::string title_shown;
  SteadyClock::time_point last_title{};
  for (;;) {
    bool fresh = false;
    bool reenter = false;
    {
      std::unique_lock lock(mutex_);
      // Times out even with no request, so that a new size or count is noticed without a nudge.
      wake_.wait_for(lock, title_interval, [this] { return quit_ || fresh_ || nudged_ || reenter_; });
      if (quit_) return;
      fresh = fresh_;
      reenter = reenter_;
      // Cleared in the same locked step that read them; a request made after this stays set for
      // the next round.
      fresh_ = nudged_ = reenter_ = false;
      // Kept between rounds, so a resize can redraw the last surface without a new one being
      // handed over.
      if (fresh) surface = latest_;
      count = count_;
      note = note_;
    }
    have_surface = have_surface || fresh;
    const TerminalSize size = size_now();
    const bool resized = size != size_;
    size_ = size;
    if (reenter) {
      // Opened before the enter sequence, which has to pass the gate itself.
      gate_.open();
      write_out(enter_sequence);
    }
    const bool redraw = reenter || resized;
    // Forgets the cells last sent, so the next update is worked out against an empty grid and not
    // a screen that is gone.
    if (redraw) shown_ = {};
    if (have_surface && (fresh || redraw)) {
      // From its start: the interval includes the encoding.
      last_frame = SteadyClock::now();
      send_frame(surface, redraw);
      frames_ += 1;
    }
    const std::string title = picture_title(count.passes, count.stopped, count.tempo, note);
    // The bottom row is cleared with the screen: written again then.
    const bool row_cleared = setup_.status_row && redraw;
    // A changed title waits until 250 ms after the last one, unless the screen is redrawn; a
    // cleared status row is written again even if the title is the same.
    if (row_cleared || (title != title_shown && (redraw || SteadyClock::now() - last_title >= title_interval))) {
      if (setup_.titles) send_title(title);
      if (setup_.status_row) {
        write_out(status_row_bytes(picture_status(count.passes, count.stopped, count.tempo, note),
                                   size_.columns, size_.rows));
      }
      title_shown = title;
      last_title = SteadyClock::now();
    }
    // No more than one frame per interval: what comes meanwhile waits.
    const auto next = last_frame + frame_interval(setup_.kind);
    std::unique_lock lock(mutex_);
    // A fresh surface does not end this wait: one arriving 10 ms into an image's 34 ms stays
    // flagged until the time is up. If encoding and writing took longer than the interval, there
    // is no wait.
    wake_.wait_until(lock, next, [this] { return quit_ || reenter_; });
    if (quit_) return;
  }
}

void PictureWriter::send_title(const std::string& title) { write_out("\x1b]2;" + title + "\x1b\\"); }

void PictureWriter::send_frame(const Surface& surface, bool redraw) {
  switch (setup_.kind) {
    case DisplayKind::cells: {
      const TextArea area = picture_area();
      const ColourGrid grid =
          frame_colours(surface, fit_cells(static_cast<int>(area.columns), static_cast<int>(area.rows)));
      std::string bytes = redraw ? "\x1b[0m\x1b[2J" : "";
      // Cells are sent as changes against shown_, which must then become this grid, or the next
      // changes would start from the wrong picture.
      bytes += cell_updates(grid, shown_);
      shown_ = grid;
      write_out(bytes);
      return;
    }
    case DisplayKind::sixel: {
      const TextArea area = picture_area();
      const ColourGrid grid = frame_colours(surface, fit_image(area, true));
      // Images go out whole each time, from the top left corner, so each covers the one before;
      // the screen is cleared only on a redraw, when the old picture may have had another size.
      write_out((redraw ? "\x1b[2J\x1b[H" : "\x1b[H") + sixel_image(grid, standard_palette));
      return;
    }
    case DisplayKind::kitty: {
      const TextArea area = picture_area();
      const ColourGrid grid = frame_colours(surface, fit_image(area, false));
      // The same image id every time lets the new frame take the old one's place instead of piling
      // up images in the terminal.
      write_out((redraw ? "\x1b[2J\x1b[H" : "\x1b[H") +
                kitty_image_commands(kitty_payload(grid, standard_palette), kitty_image_id));
      return;
    }
    default: return;
  }
}

}  // namespace gyro
