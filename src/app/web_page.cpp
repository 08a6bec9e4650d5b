// The program in a web page. The page's address chooses between the whole
// program (the dialogue first) and the replay of a summary line:
// gyroglyphicon.html#3%20n%202%202%203%2040%207%2012%200&passes=100000.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/web_explore.h"
#include "control/driver.h"
#include "engine/draw.h"
#include "engine/parameters.h"
#include "models/tempo.h"
#include "models/whole_number.h"
#include "services/graphics.h"
#include "services/installed_backends.h"
#include "services/keys.h"
#include "services/picture_files.h"
#include "services/standard_io.h"
#include "services/text_console.h"
#include "backends/web/web_backends.h"
#include "replay/drawing/render.h"
#include "replay/lines/summary_line.h"
#include "replay/tool.h"

namespace gyro {
namespace {

// The line the program will write at the end, from the parameters and the
// arm table as they stand once drawing has begun.
std::string picture_line_now() {
  std::string line = summary_line();
  line.pop_back();  // its line end
  return line;
}

// A control character never belongs in a line or a count, and NUL in
// particular would end the text early wherever it is read as C text.
// C1 controls arrive in the address as UTF-8, 0xC2 then 0x80 to 0x9F.
std::optional<std::size_t> first_control_character(const std::string& text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) return i;
    if (byte == 0xC2 && i + 1 < text.size()) {
      const auto next = static_cast<unsigned char>(text[i + 1]);
      if (next >= 0x80 && next <= 0x9F) return i;
    }
  }
  return std::nullopt;
}

// Printable ASCII as it is, every other byte as \xNN: a message stays one
// readable line whatever the address held.
std::string shown(std::string_view text) {
  static constexpr char hex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    }
  }
  return out;
}

// The blank-separated field of a line that holds byte `at`: where it
// starts and ends, and its number from 1.
struct FieldSpan {
  std::size_t start = 0;
  std::size_t end = 0;
  int number = 0;
};

FieldSpan field_around(const std::string& line, std::size_t at) {
  FieldSpan field;
  field.start = at;
  while (field.start > 0 && line[field.start - 1] != ' ') --field.start;
  field.end = std::min(line.find(' ', at), line.size());
  for (std::size_t i = 0; i <= field.start && i < line.size(); ++i) {
    if (line[i] != ' ' && (i == 0 || line[i - 1] == ' ')) ++field.number;
  }
  return field;
}

// The message for a line that holds a control character at `at`, in the
// form of any bad line's. The field that holds it is put in as one that no
// field accepts, so that the parser names it, or an earlier field that is
// wrong anyway; the problem then says what that field really holds.
std::string control_character_message(const std::string& line, std::size_t at) {
  const FieldSpan field = field_around(line, at);
  std::string stand_in = line;
  stand_in.replace(field.start, field.end - field.start, "\x01");
  const replay::ParsedLine parsed = replay::parse_summary_line(stand_in);
  replay::LineError error{field.number, "", ""};
  if (const auto* found = std::get_if<replay::LineError>(&parsed)) error = *found;
  if (error.position == field.number) {
    error.problem = "a control character: '" + shown(line.substr(field.start, field.end - field.start)) + "'";
  }
  return replay::describe(error, 1);
}

void wait_for_esc() {
  while (as_unsigned(KeyEvent()) != ESC) {
  }
}

// The picture of a line, drawn as the replay tool draws it: all its passes,
// or on until Esc when no count is given. The picture then stands until
// Esc, and the line (as the program would write it) takes its place.
int replay_line(const replay::SummaryLine& line, std::optional<std::uint64_t> passes, const Backends& backends) {
  install_backends(backends);
  i16 driver = 0;
  i16 mode = 0;
  initgraph(&driver, &mode, "");
  replay::set_up_picture(line);
  const std::string text = replay::format_summary_line(line);
  name_picture(text.substr(0, text.find('\n')));
  report_page_state("drawing");
  if (passes) {
    replay::ChunkedDrawing drawing;
    const bool complete = drawing.draw_to(*passes);
    // Drawn to the end, the picture stands as still as one stopped by Esc.
    note_drawing_stopped(drawing.drawn());
    backends.display->present(graphics_surface());
    if (complete) report_passes_drawn(drawing.drawn());
  } else {
    draw();
  }
  report_page_state("still");
  show_neighbours(line, passes.value_or(passes_drawn().passes), backends);
  // The neighbours were drawn on backends of their own, the services reset
  // after them: the still picture is named again for s.
  name_picture(text.substr(0, text.find('\n')));
  wait_for_esc();
  closegraph();
  clrscr();
  printf("%s", replay::format_summary_line(line).c_str());
  release_backends();
  report_page_state("ended");
  return 0;
}

int refuse(const std::string& message) {
  show_page_message(message);
  report_page_state("refused");
  return replay::exit_status::bad_input;
}

int replay_request(const PageRequest& request, const Backends& backends) {
  if (const auto at = first_control_character(request.line)) return refuse(control_character_message(request.line, *at));
  const replay::ParsedLine parsed = replay::parse_summary_line(request.line);
  if (const auto* error = std::get_if<replay::LineError>(&parsed)) {
    show_page_message(replay::describe(*error, 1));
    report_page_state("refused");
    return replay::exit_status::bad_input;
  }
  std::optional<std::uint64_t> passes;
  if (!request.passes.empty()) {
    passes = whole_number(request.passes, 0, replay::most_passes);
    if (!passes) {
      return refuse("passes must be a whole number from 0 to " + std::to_string(replay::most_passes) + ": '" +
                    shown(request.passes) + "'");
    }
  }
  return replay_line(std::get<replay::SummaryLine>(parsed), passes, backends);
}

}  // namespace
}  // namespace gyro

int main() {
  const auto display = gyro::make_web_display(gyro::picture_line_now, gyro::passes_drawn);
  const auto terminal = gyro::make_web_terminal();
  const auto streams = gyro::make_web_streams(*terminal);
  const auto clock = gyro::make_web_clock();
  const auto picture_files = gyro::make_web_picture_files();

  // As in the native program: one look at the clock per few thousand passes
  // keeps the poll almost free and still presents and yields every frame.
  gyro::Backends backends = gyro::backends_for_real_use(*display, *terminal, *streams, *clock);
  backends.picture_files = picture_files.get();

  const gyro::PageRequest request = gyro::page_request();
  if (gyro::is_gallery_request(request)) return gyro::run_page_gallery(request);
  if (!request.line.empty() || !request.passes.empty()) return gyro::replay_request(request, backends);
  // Reduced motion: the figure builds up slowly, one level above the
  // slowest, instead of being finished at once.
  if (gyro::prefers_reduced_motion()) backends.tempo = gyro::Tempo::per_second(gyro::Tempo::levels[1]);
  gyro::report_page_state("dialogue");
  const gyro::RunResult result = gyro::run_program(backends);
  gyro::report_page_state("ended");
  return result.status;
}
