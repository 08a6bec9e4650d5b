#include "services/standard_io.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "services/installed_backends.h"
#include "models/int16.h"
#include "models/keys/keyboard_buffer.h"
#include "services/run_time.h"
#include "services/service_state.h"
#include "services/text_console.h"

namespace gyro {
namespace {

// A typed line longer than this is cut, like a terminal's own line buffer.
constexpr std::size_t longest_typed_line = 4096;

// Standard input, a buffer at a time: a typed line when the answers come from
// the terminal, a block otherwise. Memory stays bounded whatever the input.
class InputReader {
 public:
  void reset() {
    begin_ = end_ = 0;
    ended_ = false;
    at_line_start_ = true;
  }
  int peek() {
    if (begin_ == end_ && !refill()) return EOF;
    return static_cast<unsigned char>(buffer_[begin_]);
  }
  int get() {
    const int c = peek();
    if (c != EOF) {
      ++begin_;
      at_line_start_ = c == '\n';
    }
    return c;
  }
  bool at_line_start() const { return at_line_start_; }

 private:
  bool refill();
  std::size_t read_typed_line();

  char buffer_[longest_typed_line + 1];
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool ended_ = false;
  bool at_line_start_ = true;
};

InputReader input;

bool answers_are_typed() {
  const Backends& backends = installed_backends();
  return backends.streams->input_is_terminal() && backends.terminal->available();
}

bool InputReader::refill() {
  if (ended_) return false;
  begin_ = 0;
  end_ = answers_are_typed() ? read_typed_line() : installed_backends().streams->read_input(buffer_, sizeof buffer_);
  end_run_if_signalled();
  ended_ = end_ == 0;
  return !ended_;
}

// One line typed at the terminal, echoed at the cursor; Backspace edits and
// Enter moves to the first column of the next row. Ctrl-D on an empty line
// ends the input, as a terminal's own line editing does.
std::size_t InputReader::read_typed_line() {
  std::size_t length = 0;
  for (;;) {
    const std::optional<u16> key = installed_backends().terminal->next_key(-1);
    end_run_if_signalled();
    if (!key) return length;  // the terminal went away
    if (*key == keys::enter) {
      text_screen().write("\r\n");
      show_text_screen();
      buffer_[length++] = '\n';
      return length;
    }
    if (*key == keys::backspace || *key == 0x7F) {
      if (length > 0) {
        --length;
        text_screen().erase_back();
        show_text_screen();
      }
      continue;
    }
    if (*key == 0x04 && length == 0) return 0;
    const bool is_tab = *key == keys::tab || *key == '\t';
    const bool is_character = *key >= 0x20 && *key <= 0xFF;
    if (!(is_character || is_tab) || length == longest_typed_line) continue;
    const char c = is_tab ? '\t' : static_cast<char>(*key);
    buffer_[length++] = c;
    text_screen().put(c == '\t' ? ' ' : c);
    show_text_screen();
  }
}

bool is_scanf_space(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

int scan_number(i16* value) {
  int c = input.peek();
  while (c != EOF && is_scanf_space(c)) {
    input.get();
    c = input.peek();
  }
  if (c == EOF) return EOF;
  bool negative = false;
  if (c == '+' || c == '-') {
    negative = c == '-';
    input.get();
    c = input.peek();
  }
  if (c < '0' || c > '9') return c == EOF ? EOF : 0;
  // Only the low 16 bits are kept, so the digits can be folded in modulo 2^16.
  std::uint32_t magnitude = 0;
  while (c >= '0' && c <= '9') {
    magnitude = (magnitude * 10u + static_cast<unsigned>(c - '0')) & 0xFFFFu;
    input.get();
    c = input.peek();
  }
  const std::uint32_t bits = negative ? (0x10000u - magnitude) & 0xFFFFu : magnitude;
  *value = as_signed(static_cast<u16>(bits));
  return 1;
}

int scan_character(char* value) {
  const int c = input.get();
  if (c == EOF) return EOF;
  *value = static_cast<char>(c);
  return 1;
}

}  // namespace

void service_state::reset_standard_input() { input.reset(); }

int scanf(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const std::string_view conversion{format};
  int result = 0;
  if (conversion == "%d") {
    result = scan_number(va_arg(arguments, i16*));
  } else if (conversion == "%c") {
    result = scan_character(va_arg(arguments, char*));
  }
  va_end(arguments);
  return result;
}

int peek_input() { return input.peek(); }
int get_input() { return input.get(); }
bool input_at_line_start() { return input.at_line_start(); }

int printf(const char* format, ...) {
  char text[512];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  return write_output(text) ? -1 : length;
}

std::optional<WriteFailure> write_output(std::string_view text) {
  const Backends& backends = installed_backends();
  if (backends.streams->output_is_terminal()) backends.terminal->leave_view();
  return backends.streams->write_output(text);
}

void write_error_line(const char* text) {
  const Backends& backends = installed_backends();
  if (backends.streams->error_is_terminal()) backends.terminal->leave_view();
  backends.streams->write_error(std::string{text} + "\n");
}

}  // namespace gyro
