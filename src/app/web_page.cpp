// The program in a web page. The page's address chooses between the whole
// program (the dialogue first) and the replay of a summary line:
// gyroglyphicon.html#3%20n%202%202%203%2040%207%2012%200&passes=100000.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "control/driver.h"
#include "models/whole_number.h"
#include "engine/draw.h"
#include "services/graphics.h"
#include "services/installed_backends.h"
#include "services/keys.h"
#include "services/standard_io.h"
#include "services/text_console.h"
#include "backends/web/web_backends.h"
#include "replay/render.h"
#include "replay/summary_line.h"
#include "replay/tool.h"

namespace gyro {
namespace {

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
  report_page_state("drawing");
  if (passes) {
    replay::ChunkedDrawing drawing;
    const bool complete = drawing.draw_to(*passes);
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
    passes = whole_number(request.passes, 0, replay::most_passes);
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

  // As in the native program: one look at the clock per few thousand passes
  // keeps the poll almost free and still presents and yields every frame.
  const gyro::Backends backends = gyro::backends_for_real_use(*display, *terminal, *streams, *clock);

  const gyro::PageRequest request = gyro::page_request();
  if (!request.line.empty() || !request.passes.empty()) return gyro::replay_request(request, backends);
  gyro::report_page_state("dialogue");
  const gyro::RunResult result = gyro::run_program(backends);
  gyro::report_page_state("ended");
  return result.status;
}
