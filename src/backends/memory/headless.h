#pragma once
// What a drawing that nobody watches stands on: a display that shows
// nothing, no terminal, standard streams that keep nothing and a clock that
// moves on by one millisecond a reading. The replay tool draws on these.
#include <cstdint>

#include "services/backends.h"

namespace gyro {

class HeadlessDisplay final : public Display {
 public:
  std::optional<std::string> open() override { return std::nullopt; }
  void present(const Surface&) override {}
  void pump_events(Keyboard&) override {}
  void wait_events(Keyboard&, int) override {}
  void close() override {}
  bool lost() const override { return false; }
  std::string trouble() const override { return {}; }
};

class NoTerminal final : public Terminal {
 public:
  bool available() const override { return false; }
  void show(const TextScreen&) override {}
  void leave_view() override {}
  std::optional<u16> next_key(int) override { return std::nullopt; }
  void poll_keys(Keyboard&) override {}
  void restore() override {}
};

class DiscardedStreams final : public StandardStreams {
 public:
  std::size_t read_input(char*, std::size_t) override { return 0; }
  bool input_is_terminal() const override { return false; }
  std::optional<WriteFailure> write_output(std::string_view) override { return std::nullopt; }
  bool output_is_terminal() const override { return false; }
  void write_error(std::string_view) override {}
  bool error_is_terminal() const override { return false; }
  void flush() override {}
};

// Moves on by one per reading, so that pacing always sees time pass.
class CountingClock final : public Clock {
 public:
  std::int64_t seconds() override { return 0; }
  std::int64_t milliseconds() override { return ++now_ms_; }
  void sleep_ms(int ms) override { now_ms_ += ms; }

 private:
  std::int64_t now_ms_ = 0;
};

// One of each, wired together, with no frame pacing.
struct HeadlessBackends {
  HeadlessDisplay display;
  NoTerminal terminal;
  DiscardedStreams streams;
  CountingClock clock;

  Backends backends(unsigned polls_per_look) {
    return unpaced_backends(display, terminal, streams, clock, polls_per_look);
  }
};

}  // namespace gyro
