// The program in a web page. The page's address chooses between the whole
// program (the dialogue first) and the replay of a summary line:
// gyroglyphicon.html#3%20n%202%202%203%2040%207%2012%200&passes=100000.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "control/driver.h"
#include "engine/draw.h"
#include "services/graphics.h"
#include "services/installed_backends.h"
#include "services/keys.h"
#include "services/picture_files.h"
#include "services/standard_io.h"
#include "services/text_console.h"
#include "backends/web/web_backends.h"
#include "replay/render.h"
#include "replay/summary_line.h"
#include "replay/tool.h"

namespace gyro {
namespace {

std::optional<std::uint64_t> pass_count(const std::string& text) {
  if (text.empty() || text.size() > 13) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value > replay::most_passes) return std::nullopt;
  return value;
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
  wait_for_esc();
  closegraph();
  clrscr();
  printf("%s", replay::format_summary_line(line).c_str());
  release_backends();
  report_page_state("ended");
  return 0;
}

int replay_request(const PageRequest& request, const Backends& backends) {
  const replay::ParsedLine parsed = replay::parse_summary_line(request.line);
  if (const auto* error = std::get_if<replay::LineError>(&parsed)) {
    show_page_message(replay::describe(*error, 1));
    report_page_state("refused");
    return replay::exit_status::bad_input;
  }
  std::optional<std::uint64_t> passes;
  if (!request.passes.empty()) {
    passes = pass_count(request.passes);
    if (!passes) {
      show_page_message("passes must be a whole number from 0 to " + std::to_string(replay::most_passes) + ": '" +
                        request.passes + "'");
      report_page_state("refused");
      return replay::exit_status::bad_input;
    }
  }
  return replay_line(std::get<replay::SummaryLine>(parsed), passes, backends);
}

}  // namespace
}  // namespace gyro

int main() {
  const auto display = gyro::make_web_display();
  const auto terminal = gyro::make_web_terminal();
  const auto streams = gyro::make_web_streams(*terminal);
  const auto clock = gyro::make_web_clock();
  const auto picture_files = gyro::make_web_picture_files();

  gyro::Backends backends;
  backends.display = display.get();
  backends.terminal = terminal.get();
  backends.streams = streams.get();
  backends.clock = clock.get();
  backends.picture_files = picture_files.get();
  // As in the native program: one look at the clock per few thousand passes
  // keeps the poll almost free and still presents and yields every frame.
  backends.polls_per_look = gyro::polls_per_look_in_real_use;

  const gyro::PageRequest request = gyro::page_request();
  if (!request.line.empty() || !request.passes.empty()) return gyro::replay_request(request, backends);
  gyro::report_page_state("dialogue");
  const gyro::RunResult result = gyro::run_program(backends);
  gyro::report_page_state("ended");
  return result.status;
}
