// The native program's side of the page's tests: runs the whole program on
// the in-memory backends with the given clock and typed keys, and prints, as
// JSON, the text screen at the moment the keys ran out (when they ran out
// within the dialogue) and the summary line.
//
//   web_native_run SECONDS KEYS     KEYS: "\n" is Enter, "\b" Backspace
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>

#include "control/driver.h"
#include "services/text_console.h"
#include "models/keys/keyboard_buffer.h"
#include "backends/memory/test_doubles.h"
#include "models/text/text_screen.h"

namespace {

std::string json_string(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

std::string screen_json(const gyro::TextScreen& screen) {
  std::string rows;
  std::string colours;
  for (int row = 0; row < gyro::TextScreen::rows; ++row) {
    std::string chars;
    std::string hues;
    for (int column = 0; column < gyro::TextScreen::columns; ++column) {
      chars += screen.at(row, column).ch;
      hues += "0123456789abcdef"[screen.at(row, column).color & 0x0F];
    }
    rows += (row == 0 ? "" : ",") + json_string(chars);
    colours += (row == 0 ? "" : ",") + json_string(hues);
  }
  return "{\"rows\":[" + rows + "],\"colours\":[" + colours + "],\"cursor\":[" + std::to_string(screen.cursor_row()) +
         "," + std::to_string(screen.cursor_column()) + "]}";
}

// Types the keys; once they run out, the screen is kept as it stands. Esc
// reaches the keyboard at every look, so that a drawing ends at once.
class ScriptedTerminal final : public gyro::Terminal {
 public:
  std::deque<gyro::u16> typed;
  std::optional<std::string> screen_when_keys_ran_out;

  bool available() const override { return true; }
  void show(const gyro::TextScreen&) override {}
  void leave_view() override {}
  std::optional<gyro::u16> next_key(int) override {
    if (typed.empty()) {
      if (!screen_when_keys_ran_out) screen_when_keys_ran_out = screen_json(gyro::text_screen());
      return std::nullopt;
    }
    const gyro::u16 key = typed.front();
    typed.pop_front();
    return key;
  }
  void poll_keys(gyro::Keyboard& keyboard) override { keyboard.push(gyro::ESC); }
  void restore() override {}
};

gyro::u16 key_for(char c) {
  if (c == '\n') return gyro::keys::enter;
  if (c == '\b') return gyro::keys::backspace;
  return gyro::keys::character(static_cast<unsigned char>(c));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: web_native_run SECONDS KEYS\n");
    return 2;
  }
  gyro::MemoryBackends memory;
  memory.clock.now_seconds = std::strtoll(argv[1], nullptr, 10);
  memory.streams.input_terminal = true;
  ScriptedTerminal terminal;
  for (const char* c = argv[2]; *c != '\0'; ++c) terminal.typed.push_back(key_for(*c));
  gyro::Backends backends = memory.backends();
  backends.terminal = &terminal;
  const gyro::RunResult result = gyro::run_program(backends);
  std::printf("{\"status\":%d,\"screen\":%s,\"output\":%s}\n", result.status,
              terminal.screen_when_keys_ran_out.value_or("null").c_str(), json_string(memory.streams.output).c_str());
  return 0;
}
