// The display a user meets: the window tried first, then the terminal, as
// the setting and the terminal's answers allow; then it stands for whichever
// opened.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "backends/terminal/terminal_display.h"
#include "backends/terminal/terminal_picture_display.h"
#include "backends/terminal/terminal_query.h"

namespace gyro {
namespace {

// Stands in front of two displays and forwards each call to the one that open() chose. Until
// open() has chosen one, calls do nothing, lost() is false and trouble() is empty.
class UserDisplay final : public Display {
 public:
  UserDisplay(std::unique_ptr<Display> window, UserDisplayLinks links)
      : window_(std::move(window)), links_(std::move(links)) {}

  std::optional<std::string> open() override {
    // Cleared first, so that when neither display is chosen, later calls do not reach one from an
    // earlier open().
    active_ = nullptr;
    const DisplaySetting setting = read_setting();
    DisplayFacts facts;
    facts.setting = setting;
    // Holds a text from the start because an empty optional means success: with no window to try,
    // the window setting must still report a failure.
    std::optional<std::string> window_failure = "no window tried";
    if (tries_window(setting) && window_) {
      window_failure = window_->open();
      if (!window_failure) {
        active_ = window_.get();
        return std::nullopt;
      }
    }
    // A window asked for by name does not fall back to the terminal.
    if (setting == DisplaySetting::window) return window_failure;
    // Its own, and non-blocking: a terminal that stops reading then holds
    // no ending.
    const int fd = links_.keys != nullptr && links_.keys->available()
                       ? ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK)
                       : -1;
    facts.terminal = fd >= 0;
    facts.multiplexer = in_multiplexer(std::getenv("TERM"), std::getenv("TMUX"), std::getenv("STY"));
    // The Linux console prints what it does not know of APC and OSC strings.
    const char* term = std::getenv("TERM");
    // A prefix match, so linux-16color counts as well as linux; an unset TERM does not.
    const bool linux_console = term != nullptr && std::string_view{term}.starts_with("linux");
    facts.dumb = dumb_terminal(term);
    Probe probe;
    if (sends_query(facts)) {
      // The text area is kept from the probe whatever the setting; the answers count as facts only
      // where the setting asks the terminal, and otherwise stay at their defaults.
      probe = ask_terminal(fd, links_.keys, !facts.multiplexer && !linux_console);
      if (asks_terminal(setting)) facts.answers = probe.answers;
    }
    const DisplayKind kind = choose_display(facts);
    // With no display chosen, nothing else receives the descriptor, so it is closed here. The
    // reason returned is the window's failure if the setting allowed a window, otherwise what the
    // terminal lacks.
    if (kind == DisplayKind::none) {
      if (fd >= 0) ::close(fd);
      return tries_window(setting) ? window_failure : std::optional<std::string>{no_terminal_display_reason(facts)};
    }
    // tmux and screen cut a long title short; the Linux console shows none.
    const bool status_row = facts.multiplexer || linux_console;
    terminal_ = make_picture_in_terminal({fd, true, kind, probe.text_area, !linux_console, status_row}, links_);
    // Set before the terminal display opens, so close() and trouble() reach it even if its open()
    // fails.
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
  // A setting handed in through the links wins, and the environment is then not read. An unknown
  // value is told through the links, and the drawing goes on with the setting the reader gives for
  // it.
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
  // Not owned: points into window_ or terminal_, or is null.
  Display* active_ = nullptr;
};

}  // namespace

std::unique_ptr<Display> make_user_display(std::unique_ptr<Display> window, UserDisplayLinks links) {
  return std::make_unique<UserDisplay>(std::move(window), std::move(links));
}

}  // namespace gyro
