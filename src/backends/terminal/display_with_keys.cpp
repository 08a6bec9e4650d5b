// The picture in the controlling terminal for a tool that shows no text
// screen: a terminal backend of its own for the keys, and the stop and
// resize state they share, restored when the display closes.
#include <cstdlib>

#include "backends/posix/stop_and_resize_signals.h"
#include "backends/terminal/curses_terminal.h"
#include "backends/terminal/terminal_display.h"

namespace gyro {
namespace {

class DisplayWithKeys final : public Display {
 public:
  explicit DisplayWithKeys(UserDisplayLinks links) : keys_(make_curses_terminal(signals_)) {
    links.keys = keys_.get();
    links.signals = &signals_;
    if (!links.setting) {
      // The terminal in any case; a way of showing it may be chosen by hand.
      const DisplaySetting chosen = read_display_setting(std::getenv("GYROGLYPHICON_DISPLAY")).setting;
      const bool by_hand = chosen == DisplaySetting::kitty || chosen == DisplaySetting::sixel ||
                           chosen == DisplaySetting::cells;
      links.setting = by_hand ? chosen : DisplaySetting::terminal;
    }
    display_ = make_user_display(nullptr, std::move(links));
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
  // Before the keys, which take it, and after them gone.
  TerminalSignals signals_;
  std::unique_ptr<Terminal> keys_;
  std::unique_ptr<Display> display_;
};

}  // namespace

std::unique_ptr<Display> make_terminal_display_with_keys(UserDisplayLinks links) {
  return std::make_unique<DisplayWithKeys>(std::move(links));
}

}  // namespace gyro
