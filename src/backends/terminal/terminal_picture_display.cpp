#include "backends/terminal/terminal_picture_display.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "backends/posix/stop_and_resize_signals.h"
#include "backends/posix/write_all.h"
#include "backends/terminal/image_encoders.h"
#include "backends/terminal/picture_writer.h"
#include "models/keys/keyboard_buffer.h"
#include "services/picture_files.h"

namespace gyro {
namespace {

using SteadyClock = std::chrono::steady_clock;

// The still picture wakes this often when nothing happens: keys, a resize
// and signals wake it at once.
constexpr int still_wait_ms = 500;
// Longer than the terminal backend waits for the rest of an escape sequence.
constexpr auto input_settle_time = std::chrono::milliseconds(100);
// How long an ending waits for the terminal to take the reset.
constexpr int reset_wait_ms = 500;

// The screen cleared, the cursor back, the shell's screen and title again.
constexpr std::string_view leave_sequence = "\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?1049l\x1b[23;0t";

// First ST (ESC \), which ends any image or title string that a write
// given up, a stop or a dying signal cut short, whatever byte it reached;
// then, in kitty, the image's last chunk, since kitty takes the next
// command that transmits for the rest of an image cut short (the next
// program's query among them), and the image deleted; then the picture's
// screen left.
std::string off_sequence_for(DisplayKind kind) {
  std::string off = "\x1b\\";
  if (kind == DisplayKind::kitty) off += std::string{kitty_upload_end} + kitty_delete_command(kitty_image_id);
  return off + std::string{leave_sequence};
}

class TerminalPictureDisplay final : public Display {
 public:
  TerminalPictureDisplay(const PictureInTerminal& picture, UserDisplayLinks links)
      : fd_(picture.fd),
        owns_fd_(picture.owns_fd),
        links_(std::move(links)),
        off_sequence_(off_sequence_for(picture.kind)),
        writer_({picture.fd, picture.kind, picture.answered, picture.titles, picture.status_row}, gate_) {
    shown_ = {fd_, off_sequence_, &gate_};
  }
  ~TerminalPictureDisplay() override {
    close();
    if (owns_fd_) ::close(fd_);
  }

  std::optional<std::string> open() override {
    if (links_.keys != nullptr) links_.keys->leave_view();
    opened_ = true;
    flags_before_ = fcntl(fd_, F_GETFL);
    if (flags_before_ != -1) fcntl(fd_, F_SETFL, flags_before_ | O_NONBLOCK);
    gate_.open();
    if (links_.signals != nullptr) {
      links_.signals->picture_stopped = 0;
      links_.signals->picture_given_back = false;
      links_.signals->show_picture(&shown_);
    }
    writer_.start();
    return std::nullopt;
  }

  void present(const Surface& surface) override {
    if (!opened_) return;
    note_passes();
    writer_.hand_over(surface);
  }

  void pump_events(Keyboard& keyboard) override {
    if (!opened_) return;
    catch_up_on_stop();
    if (lost()) keyboard.request_close();
    if (links_.keys != nullptr) links_.keys->poll_keys(keyboard);
  }

  void wait_events(Keyboard& keyboard, int timeout_ms) override {
    if (!opened_) return;
    note_passes();
    // The title may have something new to say, and a resize is seen there.
    writer_.nudge();
    // Soon after keys, the short wait the caller asked for: a lone Esc is
    // settled only by time passing. Otherwise sleep until the terminal has
    // something.
    const bool keys_recently = SteadyClock::now() - last_input_ < input_settle_time;
    const int wait = keys_recently ? timeout_ms : std::max(timeout_ms, still_wait_ms);
    pollfd input{fd_, POLLIN, 0};
    const int ready = poll(&input, 1, wait);
    if (ready > 0 && (input.revents & POLLIN) != 0) last_input_ = SteadyClock::now();
    // Hung up: no key will come, and the poll would return at once forever.
    if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) hung_up_ = true;
    pump_events(keyboard);
  }

  // However little the terminal reads: the frame under way given up, then
  // the reset, which it is given a moment to take.
  void close() override {
    if (!opened_) return;
    opened_ = false;
    writer_.stop();
    StopHeld held;
    // Closed here, so that a dying signal's handler does not write the reset
    // again; closed already when a stop took the picture off, and the
    // terminal is the shell's.
    const bool still_shown = gate_.close_and_wait(0);
    if (links_.signals != nullptr) {
      links_.signals->picture_gone();
      links_.signals->picture_stopped = 0;
    }
    if (!lost() && still_shown) write_past_stall(fd_, off_sequence_, reset_wait_ms);
    if (links_.signals != nullptr) links_.signals->picture_given_back = true;
    if (flags_before_ != -1) fcntl(fd_, F_SETFL, flags_before_);
  }

  bool lost() const override { return hung_up_ || writer_.lost(); }

  TerminalDisplayStats stats() const { return writer_.stats(); }

 private:
  void note_passes() {
    if (!links_.passes) return;
    const PassCount count = links_.passes();
    writer_.count_passes(count, picture_note());
  }

  // Back from Ctrl-Z: the stop handler took the picture off; it is shown
  // anew, not the rest of a frame begun before the stop.
  void catch_up_on_stop() {
    if (links_.signals == nullptr || !links_.signals->picture_stopped) return;
    links_.signals->picture_stopped = 0;
    writer_.enter_again();
  }

  const int fd_;
  const bool owns_fd_;
  UserDisplayLinks links_;
  const std::string off_sequence_;
  WriteGate gate_;
  ShownPicture shown_;
  PictureWriter writer_;
  bool opened_ = false;
  int flags_before_ = -1;
  SteadyClock::time_point last_input_{};
  bool hung_up_ = false;
};

}  // namespace

std::unique_ptr<Display> make_picture_in_terminal(const PictureInTerminal& picture, UserDisplayLinks links) {
  return std::make_unique<TerminalPictureDisplay>(picture, std::move(links));
}

std::unique_ptr<Display> make_terminal_display(int fd, DisplayKind kind, UserDisplayLinks links) {
  return make_picture_in_terminal({fd, false, kind, std::nullopt, true}, std::move(links));
}

TerminalDisplayStats terminal_display_stats(const Display& display) {
  const auto* terminal = dynamic_cast<const TerminalPictureDisplay*>(&display);
  return terminal != nullptr ? terminal->stats() : TerminalDisplayStats{};
}

}  // namespace gyro
