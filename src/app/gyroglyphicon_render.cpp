// gyroglyphicon-render as a user meets it: the process's own streams, and the
// program's real window and clock for --window, the terminal for --terminal.
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>

#include "services/keys.h"
#include "backends/files/picture_files.h"
#include "backends/posix/ending_signals.h"
#include "backends/posix/stop_and_resize_signals.h"
#include "backends/posix/system_clock.h"
#include "backends/sdl/sdl_display.h"
#include "backends/terminal/terminal_display.h"
#include "replay/tool.h"

#ifndef GYRO_INSTALLED_PAGE
#define GYRO_INSTALLED_PAGE ""
#endif
#ifndef GYRO_BUILT_PAGE
#define GYRO_BUILT_PAGE ""
#endif

namespace {

// Where --gallery looks for the web page: beside the tool, where an
// installation beside it keeps its data, where this build installs it, and
// where this build's page was made.
std::vector<std::filesystem::path> web_page_places() {
  std::vector<std::filesystem::path> places;
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    places.push_back(self.parent_path() / "gyroglyphicon.html");
    places.push_back(self.parent_path().parent_path() / "share/gyroglyphicon/gyroglyphicon.html");
  }
  for (const char* place : {GYRO_INSTALLED_PAGE, GYRO_BUILT_PAGE}) {
    if (*place != '\0') places.emplace_back(place);
  }
  return places;
}

int terminal_columns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

}  // namespace

int main(int argc, char** argv) {
  // A render interrupted by Ctrl-C still removes its unfinished file.
  gyro::install_signal_handlers();
  // Past the file size limit (ulimit -f) a write then fails, and is told
  // like any other failed write, instead of the process dying mid-file.
  std::signal(SIGXFSZ, SIG_IGN);
  gyro::replay::Environment environment;
  environment.in = &std::cin;
  environment.out = &std::cout;
  environment.err = &std::cerr;
  environment.err_is_terminal = isatty(STDERR_FILENO) != 0;
  environment.err_columns = terminal_columns;
  environment.cores = static_cast<int>(std::thread::hardware_concurrency());
  // No terminal of its own to wake for.
  environment.make_window = [] {
    gyro::WindowLinks links;
    links.passes = gyro::passes_drawn;
    return gyro::make_sdl_display(links);
  };
  environment.make_terminal_display = [] {
    gyro::UserDisplayLinks links;
    links.passes = gyro::passes_drawn;
    return gyro::make_terminal_display_with_keys(links);
  };
  environment.make_clock = gyro::make_system_clock;
  environment.make_picture_files = gyro::make_picture_files;
  environment.fresh_seed = [] { return static_cast<std::uint32_t>(std::random_device{}()); };
  environment.web_page_places = web_page_places();

  const gyro::replay::ToolResult result =
      gyro::replay::run_tool(std::vector<std::string>(argv + 1, argv + argc), environment);
  std::cout.flush();
  if (result.signal != 0) gyro::die_by_signal(result.signal);
  return result.status;
}
