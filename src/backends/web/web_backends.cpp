#include "backends/web/web_backends.h"

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/indexed_png.h"
#include "models/terminal_picture.h"
#include "services/keys.h"
#include "services/picture_files.h"
#include "services/text_console.h"
#include "models/keyboard_buffer.h"
#include "models/surface.h"
#include "models/text_screen.h"

// The page's side of each call is in web/page.js, under GyroPage.

// clang-format off
EM_JS(void, page_open_picture, (), { GyroPage.openPicture(); });
EM_JS(void, page_close_picture, (), { GyroPage.closePicture(); });
EM_JS(void, page_present, (const std::uint8_t* pixels, const std::uint32_t* palette), {
  GyroPage.present(pixels, palette);
});
EM_JS(void, page_show_text, (const std::uint8_t* cells, int cursor_row, int cursor_column), {
  GyroPage.showText(cells, cursor_row, cursor_column);
});
EM_JS(int, page_take_key, (), { return GyroPage.takeKey(); });
EM_ASYNC_JS(int, page_wait_key, (int timeout_ms), { return await GyroPage.waitKey(timeout_ms); });
EM_ASYNC_JS(void, page_wait_event, (int timeout_ms), { await GyroPage.waitEvent(timeout_ms); });
EM_ASYNC_JS(void, page_give_turn, (), { await GyroPage.giveTurn(); });
EM_JS(void, page_write_output, (const char* text), { GyroPage.writeOutput(UTF8ToString(text)); });
EM_JS(void, page_write_error, (const char* text), { GyroPage.writeError(UTF8ToString(text)); });
EM_JS(double, page_clock_seconds, (), { return GyroPage.clockSeconds(); });
EM_JS(void, page_request_field, (int which, char* buffer, int size), {
  // A longer text is cut: no summary line comes near the buffer's size.
  stringToUTF8(GyroPage.request()[which], buffer, size);
});
EM_JS(void, page_state, (const char* state), { GyroPage.setState(UTF8ToString(state)); });
EM_JS(void, page_passes_drawn, (double passes), { GyroPage.setPassesDrawn(passes); });
EM_JS(void, page_status, (const char* text, double passes, int stopped), {
  GyroPage.setStatus(UTF8ToString(text), passes, stopped !== 0);
});
EM_JS(void, page_offer_picture, (const char* name, const std::uint8_t* bytes, int size, int download), {
  GyroPage.offerPicture(UTF8ToString(name), bytes, size, download !== 0);
});
// clang-format on

namespace gyro {
namespace {

// The count, the tempo and the keys beside the picture, as the window's
// title has them; the stopped count also makes the page's link.
void show_status() {
  const PassCount count = passes_drawn();
  page_status(picture_status(count.passes, count.stopped, count.tempo, count.note).c_str(),
              static_cast<double>(count.passes), count.stopped ? 1 : 0);
}

// The picture as the replay tool writes it, for the page's Save PNG.
void offer_picture(const std::string& name, const Surface& surface, bool download) {
  const std::vector<std::uint8_t> file = indexed_png_bytes(surface);
  page_offer_picture(name.c_str(), file.data(), static_cast<int>(file.size()), download ? 1 : 0);
}

// Every key typed or pasted in the page so far, without waiting.
void take_page_keys(Keyboard& keyboard) {
  for (int key = page_take_key(); key >= 0; key = page_take_key()) keyboard.push(static_cast<u16>(key));
}

class WebDisplay final : public Display {
 public:
  std::optional<std::string> open() override {
    page_open_picture();
    return std::nullopt;
  }
  void present(const Surface& surface) override {
    for (std::uint8_t c = 0; c < palette_.size(); ++c) palette_[c] = surface.rgb(c);
    page_present(surface.pixels().data(), palette_.data());
    show_status();
    // Once the picture stands still, Save PNG has it at hand.
    const PassCount count = passes_drawn();
    if (count.stopped && !offered_) {
      offered_ = true;
      const std::string name = still_picture_name(count.passes);
      if (!name.empty()) offer_picture(name, surface, false);
    }
  }
  // The browser's turn, about once a frame: it shows the canvas and hands
  // over the keys typed meanwhile.
  void pump_events(Keyboard& keyboard) override {
    page_give_turn();
    take_page_keys(keyboard);
    show_status();
  }
  void wait_events(Keyboard& keyboard, int timeout_ms) override {
    page_wait_event(timeout_ms);
    take_page_keys(keyboard);
    show_status();
  }
  void close() override { page_close_picture(); }

 private:
  std::array<std::uint32_t, 16> palette_{};
  bool offered_ = false;
};

class WebPictureFiles final : public PictureFiles {
 public:
  Outcome create_png(const std::string& name, const Surface& surface) override {
    offer_picture(name, surface, true);
    return {Result::created, {}};
  }
};

class WebTerminal final : public Terminal {
 public:
  bool available() const override { return true; }
  void show(const TextScreen& screen) override {
    if (screen.version() == shown_version_) return;
    shown_version_ = screen.version();
    for (int row = 0; row < TextScreen::rows; ++row) {
      for (int column = 0; column < TextScreen::columns; ++column) {
        const Cell& cell = screen.at(row, column);
        const auto i = static_cast<unsigned>(2 * (row * TextScreen::columns + column));
        cells_[i] = static_cast<std::uint8_t>(cell.ch);
        cells_[i + 1] = cell.color;
      }
    }
    page_show_text(cells_.data(), screen.cursor_row(), screen.cursor_column());
  }
  // The page's text screen is never left: what goes to standard output is
  // written on it.
  void leave_view() override {}
  std::optional<u16> next_key(int timeout_ms) override {
    const int key = page_wait_key(timeout_ms);
    if (key < 0) return std::nullopt;
    return static_cast<u16>(key);
  }
  void poll_keys(Keyboard& keyboard) override { take_page_keys(keyboard); }
  void restore() override {}

 private:
  std::array<std::uint8_t, 2 * TextScreen::columns * TextScreen::rows> cells_{};
  std::uint64_t shown_version_ = ~std::uint64_t{0};
};

class WebStreams final : public StandardStreams {
 public:
  explicit WebStreams(Terminal& terminal) : terminal_(terminal) {}
  // Answers are always typed in the page.
  std::size_t read_input(char*, std::size_t) override { return 0; }
  bool input_is_terminal() const override { return true; }
  std::optional<WriteFailure> write_output(std::string_view text) override {
    const std::string whole{text};
    text_screen().write(whole);
    terminal_.show(text_screen());
    page_write_output(whole.c_str());
    return std::nullopt;
  }
  bool output_is_terminal() const override { return true; }
  void write_error(std::string_view text) override { page_write_error(std::string{text}.c_str()); }
  bool error_is_terminal() const override { return false; }
  void flush() override {}

 private:
  Terminal& terminal_;
};

class WebClock final : public Clock {
 public:
  std::int64_t seconds() override { return static_cast<std::int64_t>(page_clock_seconds()); }
  std::int64_t milliseconds() override { return static_cast<std::int64_t>(emscripten_get_now()); }
  // The browser's turn while a paced drawing waits; a key ends it early.
  void sleep_ms(int ms) override { page_wait_event(ms); }
};

std::string request_field(int which) {
  std::array<char, 8192> buffer{};
  page_request_field(which, buffer.data(), static_cast<int>(buffer.size()));
  return buffer.data();
}

}  // namespace

std::unique_ptr<Display> make_web_display() { return std::make_unique<WebDisplay>(); }
std::unique_ptr<Terminal> make_web_terminal() { return std::make_unique<WebTerminal>(); }
std::unique_ptr<StandardStreams> make_web_streams(Terminal& terminal) { return std::make_unique<WebStreams>(terminal); }
std::unique_ptr<Clock> make_web_clock() { return std::make_unique<WebClock>(); }
std::unique_ptr<PictureFiles> make_web_picture_files() { return std::make_unique<WebPictureFiles>(); }

PageRequest page_request() { return {request_field(0), request_field(1)}; }
void report_page_state(const char* state) { page_state(state); }
void report_passes_drawn(unsigned long long passes) { page_passes_drawn(static_cast<double>(passes)); }
void show_page_message(const std::string& text) { page_write_error(text.c_str()); }

}  // namespace gyro
