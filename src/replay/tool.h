#pragma once
// gyroglyphicon-render as a function: options, summary lines, drawing, files.
// main() only wires in the real window, clock and streams.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "models/tempo.h"
#include "services/backends.h"
#include "replay/expected.h"
#include "replay/lines/vary.h"

namespace gyro::replay {

inline constexpr const char* tool_name = "gyroglyphicon-render";

namespace exit_status {
inline constexpr int ok = 0;
// The window could not open, a file could not be written, or the drawing
// was ended before a requested file was complete.
inline constexpr int failed = 1;
// A bad option or summary line: nothing was drawn or written.
inline constexpr int bad_input = 2;
}  // namespace exit_status

inline constexpr std::uint64_t most_passes = 1'000'000'000'000;
inline constexpr int most_frames = 1000;
inline constexpr int most_jobs = 1024;
inline constexpr int most_sheet_columns = 1000;
// No summary line the program writes comes near this: forty arms of six
// characters and the rest.
inline constexpr std::size_t longest_line = 4096;

enum class ImageFormat { none, png, gif };

// Where the GIF's frames are taken: geometric shows the figure growing
// (most of it forms early), linear at even steps.
enum class FrameSpacing { geometric, linear };

struct Options {
  // The line from the arguments; read from standard input when not given.
  std::optional<std::string> line;
  std::optional<std::uint64_t> passes;
  std::string output;
  ImageFormat format = ImageFormat::none;
  // Each pixel as a scale x scale square; on a sheet, instead, each block
  // of reduction x reduction pixels as one (--scale 1/K).
  int scale = 1;
  int reduction = 1;
  int frames = 1;
  FrameSpacing spacing = FrameSpacing::geometric;
  // The GIF's frame time, and whether it starts again after the last frame.
  std::optional<int> delay_ms;
  bool loop = false;
  // Lines drawn at once; 0: one per processor core.
  int jobs = 0;
  // All lines' pictures in one PNG, this many side by side; 0: no sheet.
  int sheet_columns = 0;
  // Shown as it is drawn: in the window, or with terminal in the terminal.
  bool window = false;
  bool terminal = false;
  // The tempo the window or the terminal starts at.
  Tempo tempo;
  bool quiet = false;
  // Lines made here instead of read: --random K [--seed S], or --vary on
  // the one line given (random_lines.h, vary.h).
  std::optional<std::uint64_t> random_count;
  std::optional<std::uint32_t> seed;
  std::optional<VarySpec> vary;
  // On a sheet, each picture's number and line under it (labels.h).
  bool labels = false;
  // Thumbnails, an index page and the web page in this directory (gallery.h).
  std::string gallery;
  bool help = false;
  bool version = false;
};

struct UsageError {
  std::string message;
};

Expected<Options, UsageError> parse_options(const std::vector<std::string>& arguments);

// What the tool reaches outside itself.
struct Environment {
  std::istream* in = nullptr;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  bool err_is_terminal = false;
  // The terminal's width for the progress bar, asked at each redraw so that
  // a resize is followed; 0 when unknown.
  std::function<int()> err_columns;
  // The processor cores, for the default of -j.
  int cores = 1;
  // For --window only.
  std::function<std::unique_ptr<Display>()> make_window;
  // For --terminal only: the picture in the terminal, which also gives its keys.
  std::function<std::unique_ptr<Display>()> make_terminal_display;
  std::function<std::unique_ptr<Clock>()> make_clock;
  // Where s in the still picture of the window or the terminal saves it;
  // none: s says it cannot.
  std::function<std::unique_ptr<PictureFiles>()> make_picture_files;
  // A seed for --random when none is given.
  std::function<std::uint32_t()> fresh_seed;
  // Where the built web page may be, first found first, for --gallery.
  std::vector<std::filesystem::path> web_page_places;
};

struct ToolResult {
  int status = exit_status::ok;
  // The signal that ended the run, 0 when none did.
  int signal = 0;
};

ToolResult run_tool(const std::vector<std::string>& arguments, const Environment& environment);

// The file for the picture of one line of several: FILE.png becomes
// FILE-3.png for line 3.
std::string numbered_output(const std::string& output, int line_number);

}  // namespace gyro::replay
