#include "control/driver.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "control/dialogue.h"
#include "models/formatted.h"
#include "engine/arm_table.h"
#include "engine/draw.h"
#include "engine/parameters.h"
#include "engine/program_state.h"
#include "services/graphics.h"
#include "services/installed_backends.h"
#include "services/keys.h"
#include "services/picture_files.h"
#include "services/run_time.h"
#include "services/signals.h"
#include "services/standard_io.h"
#include "services/text_console.h"

namespace gyro {
namespace {

// What a run has done so far, for an exit forced in the middle of it.
struct RunState {
  bool running = false;
  bool drawing = false;
  bool summary_written = false;
  // Made once drawing begins (the arms are drawn by then and never change):
  // the saved picture's name and the end both take it.
  std::string line;
};
RunState run_state;


// Where the user is, after the summary line: how to draw the very picture
// they stopped again. Not in a log: standard error is then not a terminal.
void tell_the_count(const std::string& line) {
  if (!installed_backends().streams->error_is_terminal()) return;
  write_error_line(count_line(passes_drawn().passes, line).c_str());
}

// The files saved from the still picture (or not), wherever standard
// error goes.
void tell_the_saves() {
  for (const std::string& report : picture_reports()) write_error_line(("gyroglyphicon: " + report).c_str());
}

// In one write, so that a failure cannot leave a plausible part of it
// behind as if it were whole. The failure, if any, has been told.
std::optional<WriteFailure> write_summary_line() {
  run_state.summary_written = true;
  const std::string& line = run_state.line;
  const std::optional<WriteFailure> failure = write_output(line);
  if (failure) {
    write_error_line((summary_lost_prefix + failure->reason).c_str());
  } else {
    tell_the_count(line.substr(0, line.size() - 1));
  }
  tell_the_saves();
  return failure;
}

[[noreturn]] void report_graphics_failure(i16 errorcode) {
  printf("Graphics error: %s\n", grapherrormsg(errorcode));
  printf("Press any key to halt:");
  getch();
  exit(1);
}

}  // namespace

std::string summary_line() {
  std::string line = std::to_string(picture.detail) + ' ' + picture.ch + ' ';
  if (is_offset_mode(picture.ch)) line += std::to_string(picture.offset) + ' ';
  for (const i16 value : {picture.xnum, picture.ynum, picture.num_arms}) line += std::to_string(value) + ' ';
  for (i16 k = 0; k < picture.num_arms; ++k) line += std::to_string(arms.rad_num[k]) + ' ';
  return line + std::to_string(picture.bkcolor) + '\n';
}

std::string count_line(std::uint64_t passes, const std::string& line) {
  const unsigned long long count = passes;
  return formatted("gyroglyphicon: stopped at %llu passes; gyroglyphicon-render --passes %llu '%s' draws it again",
                   count, count, line.c_str());
}

void randomize() { srand(static_cast<u16>(time(nullptr))); }

void setup() {
  i16 gdriver = 0;
  i16 gmode = 0;
  i16 errorcode = registerbgidriver(EGAVGA_driver);
  if (errorcode < 0) report_graphics_failure(errorcode);
  initgraph(&gdriver, &gmode, " ");
  errorcode = graphresult();
  if (errorcode != 0) report_graphics_failure(errorcode);
}

int program_main() {
  randomize();
  dialogue();
  setup();
  derive_from_surface();
  initialize_arrays();
  setbkcolor(picture.bkcolor);
  run_state.line = summary_line();
  name_picture(run_state.line.substr(0, run_state.line.size() - 1));
  run_state.drawing = true;
  draw();
  i16 answer = 0;
  do {
    answer = KeyEvent();
  } while (as_unsigned(answer) != ESC);
  closegraph();
  clrscr();
  if (const std::optional<WriteFailure> failure = write_summary_line()) {
    throw ProgramExit{summary_lost_status, failure->ending_signal};
  }
  return 1;
}

RunResult run_program(const Backends& backends) {
  reset_program_state();
  clear_pending_signal();
  install_backends(backends);
  run_state = RunState{};
  run_state.running = true;
  RunResult result;
  try {
    result.status = program_main();
  } catch (const ProgramExit& ended) {
    result.status = ended.status;
    result.signal = ended.signal;
  }
  if (result.signal == 0) result.signal = pending_signal();
  release_backends();
  run_state.running = false;
  return result;
}

namespace {

// The display's calls are not safe any more: only the terminal and the
// standard streams are used.
void finish_without_the_display(const char* error_line) {
  if (!run_state.running) return;
  run_state.running = false;
  if (error_line != nullptr) write_error_line(error_line);
  const bool summary_lost = run_state.drawing && !run_state.summary_written && write_summary_line();
  installed_backends().streams->flush();
  installed_backends().terminal->restore();
  // Ending already; only the status can still tell a script the line is lost.
  if (summary_lost) std::_Exit(summary_lost_status);
}

}  // namespace

void finish_forced_exit() { finish_without_the_display(display_lost_message); }

void finish_ended_by_signal() { finish_without_the_display(nullptr); }

}  // namespace gyro
