#pragma once
// One input of the dialogue fuzzer: the bytes run as the whole program on the
// in-memory backends, piped in as standard input or typed at the terminal
// (through the terminal's own byte parser), with Esc arriving a few passes
// into the drawing. Shared by the fuzz target and the test that replays the
// kept corpus, so that both hold every input to the same outcomes.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "control/dialogue.h"
#include "control/driver.h"
#include "engine/parameters.h"
#include "models/keys/key_parser.h"
#include "backends/memory/test_doubles.h"

namespace gyro::fuzzing {

enum class Way { piped, typed };

// Esc at this pass ends the drawing; Esc at the next poll, the final wait.
inline constexpr unsigned escape_pass = 3;

// Why a summary line is not one the dialogue could have accepted; empty when
// it is. Every value must have passed its prompt's test.
inline std::string fault_of_summary(std::string_view line) {
  if (line.empty() || line.back() != '\n') return "the summary line does not end the output";
  line.remove_suffix(1);
  std::vector<std::string_view> words;
  for (std::size_t start = 0; start <= line.size();) {
    const std::size_t space = std::min(line.find(' ', start), line.size());
    words.push_back(line.substr(start, space - start));
    start = space + 1;
  }
  if (words.size() < 2 || words[1].size() != 1) return "no mode in the summary line";
  const char mode = words[1][0];
  if (!is_mode_answer(mode)) return "mode '" + std::string(words[1]) + "' was accepted";
  std::vector<int> values;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i == 1) continue;
    int value = 0;
    const auto [end, error] = std::from_chars(words[i].data(), words[i].data() + words[i].size(), value);
    if (error != std::errc{} || end != words[i].data() + words[i].size() || words[i].empty()) {
      return "'" + std::string(words[i]) + "' is not a number";
    }
    if (value < -32768 || value > 32767) return "a value outside 16 bits";
    values.push_back(value);
  }
  // detail [offset] xnum ynum num_arms divisors... bkcolor
  const std::size_t arms_at = is_offset_mode(mode) ? 4 : 3;
  if (values.size() < arms_at + 2) return "the summary line is short";
  const int num_arms = values[arms_at];
  if (num_arms < 1 || num_arms > 40) return "number of arms " + std::to_string(num_arms);
  if (values.size() != arms_at + 1 + static_cast<std::size_t>(num_arms) + 1) return "one divisor per arm is not there";
  if (values[0] < 1) return "detail " + std::to_string(values[0]) + " was accepted";
  if (values[arms_at - 2] == 0 || values[arms_at - 1] == 0) return "an origin divisor of 0 was accepted";
  for (int k = 0; k < num_arms; ++k) {
    if (values[arms_at + 1 + static_cast<std::size_t>(k)] == 0) return "a radius divisor of 0";
  }
  const int bkcolor = values.back();
  if (bkcolor < 0 || bkcolor > 15) return "background " + std::to_string(bkcolor) + " was accepted";
  return "";
}

// The in-memory terminal without its transcript of every screen shown,
// which would take most of each run's time.
class UnwatchedTerminal final : public Terminal {
 public:
  explicit UnwatchedTerminal(MemoryTerminal& keys) : keys_(keys) {}
  bool available() const override { return true; }
  void show(const TextScreen&) override {}
  void leave_view() override {}
  std::optional<u16> next_key(int timeout_ms) override { return keys_.next_key(timeout_ms); }
  void poll_keys(Keyboard& keyboard) override { keys_.poll_keys(keyboard); }
  void restore() override { keys_.restore(); }

 private:
  MemoryTerminal& keys_;
};

// Runs the program once on memory with these bytes as its answers.
inline RunResult run_bytes(MemoryBackends& memory, std::string_view bytes, Way way) {
  memory.terminal.keys_at_poll = {{escape_pass, {ESC}}, {escape_pass + 1, {ESC}}};
  if (way == Way::typed) {
    memory.streams.input_terminal = true;
    KeyParser parser;
    for (const char c : bytes) {
      for (const u16 key : parser.feed(static_cast<unsigned char>(c))) memory.terminal.typed.push_back(key);
    }
    for (const u16 key : parser.timeout()) memory.terminal.typed.push_back(key);
  } else {
    memory.streams.input = std::string{bytes};
    // Reads of every small size, so that answers straddle refills; long
    // inputs in whole buffers.
    memory.streams.read_size = bytes.size() > 65536 ? 4096 : 1 + bytes.size() % 8;
  }
  UnwatchedTerminal terminal{memory.terminal};
  Backends backends = memory.backends();
  backends.terminal = &terminal;
  return run_program(backends);
}

// What went wrong with these bytes; empty when the run ended as it should:
// either the dialogue was answered, a few passes drawn and the summary line
// written (status 1), or the input ended first with its one error line
// (status 2). A crash, a hang or a sanitizer report ends the fuzzer itself.
inline std::string fault_of_run(std::string_view bytes, Way way) {
  auto memory = std::make_unique<MemoryBackends>();
  const RunResult result = run_bytes(*memory, bytes, way);
  const std::string& out = memory->streams.output;
  const std::string& err = memory->streams.error;
  if (result.signal != 0) return "ended by signal " + std::to_string(result.signal);
  if (memory->terminal.restores != 1) return "the terminal was not restored once";
  if (result.status == input_ended_status) {
    if (err != std::string{input_ended_message} + "\n") return "status 2 with error output '" + err + "'";
    if (!out.empty()) return "status 2 with output '" + out + "'";
    return "";
  }
  if (result.status != 1) return "exit status " + std::to_string(result.status);
  if (!err.empty()) return "error output '" + err + "'";
  if (memory->terminal.polls != escape_pass + 1) return "the drawing and the wait did not end at the Esc presses";
  if (memory->display.closes != 1) return "the window was not closed";
  if (out.find('\n') != out.size() - 1) return "output '" + out + "' is not one line";
  return fault_of_summary(out);
}

}  // namespace gyro::fuzzing
