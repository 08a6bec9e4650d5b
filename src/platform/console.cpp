#include "platform/console.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "platform/graphics.h"
#include "platform/signals.h"

namespace gyro {

namespace console_detail {
unsigned polls_until_slow_path = 1;
}  // namespace console_detail

namespace {

Backends backends;
Keyboard keyboard_buffer;
// Polls left before the next look, counted on the slow path, which the fast
// path reaches every slow_path_stride polls: every poll while keys wait.
unsigned polls_until_look = 1;
unsigned slow_path_stride = 1;
TextScreen screen;
RandomGenerator generator;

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

[[noreturn]] void end_by_signal(int signal_number) {
  throw ProgramExit{128 + signal_number, signal_number};
}

void check_signal() {
  if (const int s = pending_signal()) end_by_signal(s);
}

void show_screen() {
  if (backends.terminal->available()) backends.terminal->show(screen);
}

bool answers_are_typed() { return backends.streams->input_is_terminal() && backends.terminal->available(); }

bool InputReader::refill() {
  if (ended_) return false;
  begin_ = 0;
  end_ = answers_are_typed() ? read_typed_line() : backends.streams->read_input(buffer_, sizeof buffer_);
  check_signal();
  ended_ = end_ == 0;
  return !ended_;
}

// One line typed at the terminal, echoed at the cursor; Backspace edits and
// Enter moves to the first column of the next row. Ctrl-D on an empty line
// ends the input, as a terminal's own line editing does.
std::size_t InputReader::read_typed_line() {
  std::size_t length = 0;
  for (;;) {
    const std::optional<u16> key = backends.terminal->next_key(-1);
    check_signal();
    if (!key) return length;  // the terminal went away
    if (*key == keys::enter) {
      screen.write("\r\n");
      show_screen();
      buffer_[length++] = '\n';
      return length;
    }
    if (*key == keys::backspace || *key == 0x7F) {
      if (length > 0) {
        --length;
        screen.erase_back();
        show_screen();
      }
      continue;
    }
    if (*key == 0x04 && length == 0) return 0;
    const bool is_tab = *key == keys::tab || *key == '\t';
    const bool is_character = *key >= 0x20 && *key <= 0xFF;
    if (!(is_character || is_tab) || length == longest_typed_line) continue;
    const char c = is_tab ? '\t' : static_cast<char>(*key);
    buffer_[length++] = c;
    screen.put(c == '\t' ? ' ' : c);
    show_screen();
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

bool any_keyboard() { return backends.terminal->available() || graphics_open(); }

// Moves what the terminal and the window have into the keyboard buffer.
void gather_keys() {
  if (pending_signal() != 0) keyboard_buffer.request_close();
  backends.terminal->poll_keys(keyboard_buffer);
  if (graphics_open()) backends.display->pump_events(keyboard_buffer);
}

// Waits a little for a key without using the processor.
void idle(int timeout_ms) {
  if (graphics_open()) {
    // The terminal's keys are gathered by the next look.
    backends.display->wait_events(keyboard_buffer, timeout_ms);
  } else if (const std::optional<u16> key = backends.terminal->next_key(timeout_ms)) {
    keyboard_buffer.push(*key);
  }
  if (pending_signal() != 0) keyboard_buffer.request_close();
}

struct Pacing {
  std::int64_t last_frame_ms = 0;
  bool unpresented = false;
};
Pacing pacing;

// Every polls_per_look polls: present the picture about once a frame while
// it changes, gather keys once a frame, and sleep a little per poll once the
// picture stands still, so that a still picture costs almost nothing.
void look() {
  polls_until_look = backends.polls_per_look;
  const bool drawing = graphics_surface().take_changed();
  pacing.unpresented = pacing.unpresented || drawing;
  const std::int64_t now = backends.clock->milliseconds();
  if (drawing && now - pacing.last_frame_ms < backends.frame_ms) return;
  pacing.last_frame_ms = now;
  if (graphics_open() && pacing.unpresented) {
    backends.display->present(graphics_surface());
    pacing.unpresented = false;
  }
  gather_keys();
  if (!drawing && !keyboard_buffer.waiting()) {
    idle(backends.idle_ms);
    polls_until_look = 1;
  }
}

}  // namespace

namespace console_detail {

i16 poll_slowly() {
  polls_until_look -= slow_path_stride;
  if (polls_until_look == 0) look();
  const bool waiting = keyboard_buffer.waiting();
  slow_path_stride = waiting ? 1 : polls_until_look;
  polls_until_slow_path = slow_path_stride;
  if (!waiting) return 0;
  const u16 code = keyboard_buffer.peek();
  return code == 0 ? i16{-1} : as_signed(code);
}

}  // namespace console_detail

void install_backends(const Backends& installed) {
  backends = installed;
  screen = TextScreen{};
  keyboard_buffer.reset();
  input.reset();
  generator = RandomGenerator{};
  pacing = Pacing{};
  polls_until_look = 1;
  slow_path_stride = 1;
  console_detail::polls_until_slow_path = 1;
}

const Backends& installed_backends() { return backends; }

void release_backends() {
  closegraph();
  if (backends.display != nullptr && backends.display->lost()) write_error_line(display_lost_message);
  backends.streams->flush();
  backends.terminal->restore();
}

TextScreen& text_screen() { return screen; }
Keyboard& keyboard() { return keyboard_buffer; }

void clrscr() {
  screen.clear();
  show_screen();
}

void textcolor(int color) { screen.set_color(static_cast<std::uint8_t>(color)); }

int cprintf(const char* format, ...) {
  char text[256];
  va_list arguments;
  va_start(arguments, format);
  const int length = std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  screen.write(text);
  show_screen();
  return length;
}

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
  if (backends.streams->output_is_terminal()) backends.terminal->leave_view();
  backends.streams->write_output(text);
  return length;
}

void write_error_line(const char* text) {
  if (backends.streams->error_is_terminal()) backends.terminal->leave_view();
  backends.streams->write_error(std::string{text} + "\n");
}

i16 bioskey_wait() {
  while (!keyboard_buffer.waiting()) {
    if (!any_keyboard()) return 0;
    idle(backends.idle_ms);
  }
  const u16 code = keyboard_buffer.take();
  return as_signed(code);
}

int getch() {
  gather_keys();
  while (!keyboard_buffer.waiting()) {
    if (!any_keyboard()) return 0;
    if (graphics_open()) {
      idle(backends.idle_ms);
    } else {
      const std::optional<u16> key = backends.terminal->next_key(-1);
      check_signal();
      if (!key) return 0;  // the terminal has no more keys to give
      keyboard_buffer.push(*key);
    }
  }
  check_signal();
  return keyboard_buffer.take() & 0xFF;
}

std::int64_t time(std::nullptr_t) { return backends.clock->seconds(); }
void srand(u16 seed) { generator = RandomGenerator{seed}; }
i16 rand() { return generator.next(); }

void exit(int status) {
  backends.streams->flush();
  throw ProgramExit{status};
}

}  // namespace gyro
