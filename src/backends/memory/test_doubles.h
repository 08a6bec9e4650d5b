#pragma once
// In-memory backends for tests and benchmarks: a display that shows nothing
// and counts what it is asked, a terminal whose keys are scripted, standard
// streams held in strings and a clock set by hand. Tests drive the whole
// program through them; the replay tool draws on headless.h instead.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "services/backends.h"
#include "models/keys/keyboard_buffer.h"
#include "models/text/text_screen.h"
#include "models/surface.h"

namespace gyro {

class MemoryDisplay final : public Display {
 public:
  bool can_open = true;
  // Why it cannot, when it cannot.
  std::string failure = "no display in this test";
  // What went wrong while it was open.
  std::string trouble_text;
  // The pump at which the window is closed (0: never).
  unsigned close_at_pump = 0;
  // The pump from which the display is gone (0: never).
  unsigned lose_at_pump = 0;
  unsigned opens = 0;
  unsigned presents = 0;
  unsigned pumps = 0;
  unsigned waits = 0;
  unsigned closes = 0;

  std::optional<std::string> open() override {
    if (!can_open) return failure;
    ++opens;
    return std::nullopt;
  }
  void present(const Surface&) override { ++presents; }
  void pump_events(Keyboard& keyboard) override {
    if (++pumps == close_at_pump || (lose_at_pump != 0 && pumps >= lose_at_pump)) keyboard.request_close();
  }
  void wait_events(Keyboard& keyboard, int) override {
    ++waits;
    pump_events(keyboard);
  }
  void close() override { ++closes; }
  bool lost() const override { return lose_at_pump != 0 && pumps >= lose_at_pump; }
  std::string trouble() const override { return trouble_text; }
};

class MemoryClock;

class MemoryTerminal final : public Terminal {
 public:
  bool is_available = true;
  // Keys typed for answers and for the failure report's wait, in order.
  std::deque<u16> typed;
  // Keys that reach the keyboard buffer at the n-th poll (1-based).
  std::map<unsigned, std::vector<u16>> keys_at_poll;
  // Keys that reach it at the first poll once the clock reads that many
  // milliseconds; needs the clock.
  std::map<std::int64_t, std::vector<u16>> keys_at_ms;
  const MemoryClock* clock = nullptr;
  unsigned polls = 0;
  // What each show() found on the cursor's row, with the cursor's column:
  // a transcript of how the screen changed.
  std::vector<std::string> shown;
  unsigned restores = 0;

  // Types a whole text, each line end as Enter.
  void type(const std::string& text) {
    for (const char c : text) typed.push_back(c == '\n' ? keys::enter : keys::character(static_cast<unsigned char>(c)));
  }

  bool available() const override { return is_available; }
  void show(const TextScreen& screen) override {
    shown.push_back(screen.row_text(screen.cursor_row()) + "@" + std::to_string(screen.cursor_column()));
  }
  void leave_view() override {}
  std::optional<u16> next_key(int) override {
    if (typed.empty()) return std::nullopt;
    const u16 key = typed.front();
    typed.pop_front();
    return key;
  }
  void poll_keys(Keyboard& keyboard) override;
  void restore() override { ++restores; }
};

class MemoryStreams final : public StandardStreams {
 public:
  std::string input;
  // How many bytes one read gives at most: small values exercise refilling.
  std::size_t read_size = 4096;
  bool input_terminal = false;
  std::string output;
  // When set, every write to standard output fails so.
  std::optional<WriteFailure> output_failure;
  std::string error;
  bool error_terminal = false;

  std::size_t read_input(char* buffer, std::size_t size) override {
    const std::size_t n = std::min({size, read_size, input.size() - position_});
    input.copy(buffer, n, position_);
    position_ += n;
    return n;
  }
  bool input_is_terminal() const override { return input_terminal; }
  std::optional<WriteFailure> write_output(std::string_view text) override {
    if (output_failure) return output_failure;
    output += text;
    return std::nullopt;
  }
  bool output_is_terminal() const override { return false; }
  void write_error(std::string_view text) override { error += text; }
  bool error_is_terminal() const override { return error_terminal; }
  void flush() override {}

 private:
  std::size_t position_ = 0;
};

class MemoryClock final : public Clock {
 public:
  std::int64_t now_seconds = 0;
  std::int64_t now_ms = 0;
  // Moves on by this much per reading, so that pacing always sees time
  // pass; 0 for a clock that only sleeps move on, on which a tempo's rate
  // is exact.
  std::int64_t ms_per_reading = 1;
  // On a clock that only sleeps move on, a program that never sleeps would
  // never see time pass: after this many readings in a row without a
  // sleep, the clock moves on by one per reading, so that such a fault
  // fails its test instead of hanging it. 0: never.
  std::uint64_t readings_without_sleep_limit = 0;
  std::int64_t slept_ms = 0;
  std::int64_t seconds() override { return now_seconds; }
  std::int64_t milliseconds() override {
    const bool stalled = readings_without_sleep_limit != 0 && ++readings_since_sleep_ > readings_without_sleep_limit;
    return now_ms += stalled ? 1 : ms_per_reading;
  }
  void sleep_ms(int ms) override {
    now_ms += ms;
    slept_ms += ms;
    readings_since_sleep_ = 0;
  }

 private:
  std::uint64_t readings_since_sleep_ = 0;
};

inline void MemoryTerminal::poll_keys(Keyboard& keyboard) {
  if (clock != nullptr) {
    while (!keys_at_ms.empty() && keys_at_ms.begin()->first <= clock->now_ms) {
      for (const u16 key : keys_at_ms.begin()->second) keyboard.push(key);
      keys_at_ms.erase(keys_at_ms.begin());
    }
  }
  const auto due = keys_at_poll.find(++polls);
  if (due == keys_at_poll.end()) return;
  for (const u16 key : due->second) keyboard.push(key);
}

// Saved pictures kept by name: the colour numbers and the background.
class MemoryPictureFiles final : public PictureFiles {
 public:
  struct Saved {
    std::array<std::uint8_t, Surface::width * Surface::height> pixels;
    int background;
  };
  std::map<std::string, Saved> files;
  // When set, every save fails so.
  std::optional<std::string> failure;

  Outcome create_png(const std::string& name, const Surface& surface) override {
    if (failure) return {Result::failed, *failure};
    if (files.contains(name)) return {Result::name_taken, {}};
    files[name] = Saved{surface.pixels(), surface.background()};
    return {Result::created, {}};
  }
};

// One of each, wired together; polls_per_look 1 and no frame pacing.
struct MemoryBackends {
  MemoryDisplay display;
  MemoryTerminal terminal;
  MemoryStreams streams;
  MemoryClock clock;
  MemoryPictureFiles picture_files;

  Backends backends(unsigned polls_per_look = 1) {
    terminal.clock = &clock;
    Backends b = unpaced_backends(display, terminal, streams, clock, polls_per_look);
    b.picture_files = &picture_files;
    return b;
  }
};

}  // namespace gyro
