#include "backends/web/web_backends.h"

#include <emscripten.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "models/files/indexed_png.h"
#include "services/graphics.h"
#include "services/keys.h"
#include "services/picture_files.h"
#include "services/text_console.h"
#include "models/keys/keyboard_buffer.h"
#include "models/surface.h"
#include "models/text/text_screen.h"

// The page's side of each call is in web/page.js, under GyroPage.

// clang-format off
EM_JS(void, page_open_picture, (), { GyroPage.openPicture(); });
EM_JS(void, page_close_picture, (), { GyroPage.closePicture(); });
EM_JS(void, page_present, (const std::uint8_t* pixels, const std::uint32_t* palette), {
  GyroPage.present(pixels, palette);
});
EM_JS(void, page_show_count, (double passes, int stopped), { GyroPage.showPassCount(passes, stopped !== 0); });
EM_JS(void, page_picture_line, (const char* line), { GyroPage.setPictureLine(UTF8ToString(line)); });
EM_JS(void, page_show_tempo, (double passes_per_second, const char* note), {
  GyroPage.showTempo(passes_per_second, UTF8ToString(note));
});
EM_JS(int, page_take_save_request, (), { return GyroPage.takeSaveRequest(); });
EM_JS(int, page_prefers_reduced_motion, (), {
  return window.matchMedia && window.matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0;
});
EM_JS(void, page_offer_picture,
      (const char* name, const std::uint8_t* pixels, const std::uint32_t* palette, int download, int still), {
  GyroPage.offerPicture(UTF8ToString(name), pixels, palette, download !== 0, still !== 0);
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
EM_JS(int, page_request_length, (int which), { return lengthBytesUTF8(GyroPage.request()[which]); });
EM_JS(void, page_request_field, (int which, char* buffer, int size), {
  stringToUTF8(GyroPage.request()[which], buffer, size);
});
EM_JS(void, page_state, (const char* state), { GyroPage.setState(UTF8ToString(state)); });
EM_JS(void, page_passes_drawn, (double passes), { GyroPage.setPassesDrawn(passes); });
// clang-format on

namespace gyro {
namespace {

// The tempo (0: unpaced) beside the count, which the page writes as the
// window's title does, and what s did in the still picture.
void show_tempo(const PassCount& count) {
  page_show_tempo(static_cast<double>(count.tempo.passes_per_second()), picture_note().c_str());
}

// The picture for the page's Save PNG, which makes the replay tool's file
// of it (the encoder in models/files/indexed_png.cpp, in the page's own script:
// a copy of it here would make the page a sixth larger); still: the still
// picture's, which Save PNG gives from then on.
void offer_picture(const std::string& name, const Surface& surface, bool download, bool still) {
  const Palette palette = palette_of(surface);
  page_offer_picture(name.c_str(), surface.pixels().data(), palette.data(), download ? 1 : 0, still ? 1 : 0);
}

// Every key typed or pasted in the page so far, without waiting.
void take_page_keys(Keyboard& keyboard) {
  for (int key = page_take_key(); key >= 0; key = page_take_key()) keyboard.push(static_cast<u16>(key));
}

class WebDisplay final : public Display {
 public:
  WebDisplay(PictureLine picture_line, PassCount (*passes)())
      : picture_line_(std::move(picture_line)), passes_(passes) {}

  std::optional<std::string> open() override {
    line_told_ = false;
    stop_told_ = false;
    offered_ = false;
    page_open_picture();
    return std::nullopt;
  }
  // About once a frame, never per pass: the count and the line cost nothing
  // beside the picture's copy.
  void present(const Surface& surface) override {
    for (std::uint8_t c = 0; c < palette_.size(); ++c) palette_[c] = surface.rgb(c);
    page_present(surface.pixels().data(), palette_.data());
    const PassCount count = passes_();
    // The arm table is filled by the first pass, so the line is whole then.
    if (!line_told_ && count.passes > 0 && picture_line_) {
      line_told_ = true;
      page_picture_line(picture_line_().c_str());
    }
    page_show_count(static_cast<double>(count.passes), count.stopped ? 1 : 0);
    show_tempo(count);
    // Once the picture stands still, Save PNG has it at hand.
    if (count.stopped && !offered_) {
      offered_ = true;
      const std::string name = still_picture_name(count.passes);
      if (!name.empty()) offer_picture(name, surface, false, true);
    }
  }
  // The browser's turn, about once a frame: it shows the canvas and hands
  // over the keys typed meanwhile.
  void pump_events(Keyboard& keyboard) override {
    page_give_turn();
    take_page_keys(keyboard);
    const PassCount count = passes_();
    tell_stop_once(count);
    show_tempo(count);
    if (page_take_save_request() != 0) save_while_drawing();
  }
  void wait_events(Keyboard& keyboard, int timeout_ms) override {
    page_wait_event(timeout_ms);
    take_page_keys(keyboard);
    const PassCount count = passes_();
    tell_stop_once(count);
    show_tempo(count);
  }
  void close() override { page_close_picture(); }

 private:
  // The first look after the Esc that ended the drawing: the picture now
  // stands until the next Esc.
  void tell_stop_once(const PassCount& count) {
    if (stop_told_ || !count.stopped) return;
    stop_told_ = true;
    page_show_count(static_cast<double>(count.passes), 1);
  }

  // Save PNG while drawing: the look happens in the poll of a pass that is
  // counted already but not yet drawn, so the surface holds one pass fewer.
  void save_while_drawing() const {
    const PassCount count = passes_();
    const std::uint64_t drawn = count.stopped || count.passes == 0 ? count.passes : count.passes - 1;
    const std::string name = still_picture_name(drawn);
    if (!name.empty()) offer_picture(name, graphics_surface(), true, false);
  }

  PictureLine picture_line_;
  PassCount (*passes_)();
  std::array<std::uint32_t, 16> palette_{};
  bool line_told_ = false;
  bool stop_told_ = false;
  bool offered_ = false;
};

class WebPictureFiles final : public PictureFiles {
 public:
  Outcome create_png(const std::string& name, const Surface& surface) override {
    offer_picture(name, surface, true, true);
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

// Whole, however long, and with any NUL in it kept: what the address holds
// is judged as it is, never a shortened copy of it.
std::string request_field(int which) {
  const int length = page_request_length(which);
  std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
  page_request_field(which, buffer.data(), length + 1);
  return {buffer.data(), static_cast<std::size_t>(length)};
}

}  // namespace

std::unique_ptr<Display> make_web_display(PictureLine picture_line, PassCount (*passes)()) {
  return std::make_unique<WebDisplay>(std::move(picture_line), passes);
}
std::unique_ptr<Terminal> make_web_terminal() { return std::make_unique<WebTerminal>(); }
std::unique_ptr<StandardStreams> make_web_streams(Terminal& terminal) { return std::make_unique<WebStreams>(terminal); }
std::unique_ptr<Clock> make_web_clock() { return std::make_unique<WebClock>(); }
std::unique_ptr<PictureFiles> make_web_picture_files() { return std::make_unique<WebPictureFiles>(); }

PageRequest page_request() { return {request_field(0), request_field(1)}; }
bool prefers_reduced_motion() { return page_prefers_reduced_motion() != 0; }
void report_page_state(const char* state) { page_state(state); }
void report_passes_drawn(unsigned long long passes) { page_passes_drawn(static_cast<double>(passes)); }
void show_page_message(const std::string& text) { page_write_error(text.c_str()); }

}  // namespace gyro
