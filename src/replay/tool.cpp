#include "replay/tool.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "services/graphics.h"
#include "services/installed_backends.h"
#include "services/keys.h"
#include "services/picture_files.h"
#include "backends/memory/headless.h"
#include "services/signals.h"
#include "replay/image_files.h"
#include "replay/output_file.h"
#include "replay/parallel.h"
#include "replay/progress.h"
#include "replay/render.h"
#include "replay/sheet.h"
#include "replay/summary_line.h"

#ifndef GYRO_VERSION
#define GYRO_VERSION "unknown"
#endif

namespace gyro::replay {
namespace {

const char* const usage_text =
    "Usage: gyroglyphicon-render [OPTION]... [SUMMARY-LINE]\n"
    "Draws the picture of a gyroglyphicon summary line, given as the argument or\n"
    "read from standard input, one picture per line.\n"
    "\n"
    "  --passes N       draw N passes (default: until the picture stops changing)\n"
    "  -o FILE.png      write the picture as an indexed PNG\n"
    "  -o FILE.gif      write it as a GIF; with --frames, an animation\n"
    "  --frames K       K frames of the figure building up (1 to 1000)\n"
    "  --spacing S      geometric (the default: frame k of K at pass N^(k/K), so\n"
    "                   that the figure's growth shows) or linear (even steps)\n"
    "  --delay MS       each frame shown MS milliseconds (10 to 655350; default 40)\n"
    "  --loop           the animation starts again after its last frame\n"
    "  --scale K        each pixel as a K x K square in the file (1 to 16)\n"
    "  --sheet COLUMNS  all lines' pictures in one PNG, COLUMNS side by side;\n"
    "                   --scale 1/K makes each K times smaller there\n"
    "  -j N, --jobs N   draw N lines at once (default: one per processor core)\n"
    "  --window         show the drawing in a window; Esc stops it (the file then\n"
    "                   shows the picture as it stands), a second Esc closes it\n"
    "  --terminal       show it so in this terminal (kitty graphics, sixel or\n"
    "                   coloured cells), with no window\n"
    "  --tempo N        there, draw N passes a second (4k, 16M; default unpaced);\n"
    "                   - and + change it, and once stopped s saves the picture\n"
    "                   here as the program names it\n"
    "  --quiet          no progress bar\n"
    "  --help           this text\n"
    "  --version        the version\n"
    "\n"
    "With several lines, FILE.png becomes FILE-N.png for line N.\n"
    "See gyroglyphicon-render(6).\n";

struct Picture {
  SummaryLine line;
  int line_number = 0;
  std::string output;
};

// One-line messages, each naming the tool and the line.
class Messages {
 public:
  Messages(std::ostream& err, int line_number) : err_(err), line_number_(line_number) {}
  void say(const std::string& text) const {
    err_ << tool_name << ": line " << line_number_ << ": " << text << '\n' << std::flush;
  }

 private:
  std::ostream& err_;
  int line_number_;
};

void report_settling(const Messages& messages, const Settling& settling) {
  if (settling.settled) {
    messages.say("the picture stopped changing after " + std::to_string(settling.passes) + " passes");
  } else {
    messages.say("drew " + std::to_string(settling.passes) + " passes, the most without --passes; colours were " +
                 "still changing; the last new pixel came after " + std::to_string(settling.last_growth) + " passes");
  }
}

// The window as the tool hands it on, telling a window closed by the user
// (or gone with its display) from an Esc key: a close request waits in the
// keyboard with no key behind it.
class WatchedWindow final : public Display {
 public:
  explicit WatchedWindow(std::unique_ptr<Display> window) : window_(std::move(window)) {}
  std::optional<std::string> open() override { return window_->open(); }
  void present(const Surface& surface) override { window_->present(surface); }
  void pump_events(Keyboard& keyboard) override {
    window_->pump_events(keyboard);
    note(keyboard);
  }
  void wait_events(Keyboard& keyboard, int timeout_ms) override {
    window_->wait_events(keyboard, timeout_ms);
    note(keyboard);
  }
  void close() override { window_->close(); }
  bool lost() const override { return window_->lost(); }
  std::string trouble() const override { return window_->trouble(); }
  bool closed() const { return closed_; }

 private:
  void note(const Keyboard& keyboard) { closed_ = closed_ || (keyboard.waiting() && keyboard.size() == 0); }
  std::unique_ptr<Display> window_;
  bool closed_ = false;
};

// The backends of one drawing, kept together for as long as it runs.
struct RunBackends {
  HeadlessBackends headless;
  std::unique_ptr<WatchedWindow> window;
  std::unique_ptr<Clock> clock;
  std::unique_ptr<PictureFiles> picture_files;
  Backends backends;
};

std::unique_ptr<RunBackends> headless_backends() {
  auto run = std::make_unique<RunBackends>();
  run->backends = run->headless.backends(polls_per_look_in_real_use);
  return run;
}

// The window with a real clock, paced as the program paces it.
std::unique_ptr<RunBackends> window_backends(const Environment& environment, const Options& options) {
  const bool in_terminal = options.terminal;
  auto run = headless_backends();
  run->window =
      std::make_unique<WatchedWindow>(in_terminal ? environment.make_terminal_display() : environment.make_window());
  run->clock = environment.make_clock();
  run->backends.display = run->window.get();
  run->backends.clock = run->clock.get();
  run->backends.frame_ms = Backends{}.frame_ms;
  run->backends.idle_ms = Backends{}.idle_ms;
  run->backends.tempo = options.tempo;
  if (environment.make_picture_files) run->picture_files = environment.make_picture_files();
  run->backends.picture_files = run->picture_files.get();
  return run;
}

// Installed for one drawing; released (window closed) whatever its ending.
class Installed {
 public:
  explicit Installed(const Backends& backends) { install_backends(backends); }
  ~Installed() { release_backends(); }
  Installed(const Installed&) = delete;
  Installed& operator=(const Installed&) = delete;
};

bool open_window(const Messages& messages, bool in_terminal) {
  i16 driver = 0;
  i16 mode = 0;
  initgraph(&driver, &mode, "");
  const i16 code = graphresult();
  if (code == graphics_error::ok) return true;
  const std::string& reason = display_failure();
  messages.say(std::string{in_terminal ? "cannot show the picture in the terminal: " : "cannot open the window: "} +
               grapherrormsg(code) + (reason.empty() ? "" : ": " + reason));
  return false;
}

// The picture, once drawn, stays in the window until Esc or until the
// window is closed.
void hold_until_esc() {
  while (as_unsigned(KeyEvent()) != ESC) {
  }
}

// stopped: Esc in the window, which keeps the picture as it stands.
enum class Ending { complete, stopped, ended_early, failed };

struct Drawn {
  Ending ending = Ending::complete;
  std::string reason;
};

Drawn failed(const Failure& failure) { return {Ending::failed, failure.reason}; }

std::string cannot_write(const FileReplacement& file, const Failure& failure) {
  return "cannot write '" + file.target().string() + "': " + failure.reason;
}

class PictureRender {
 public:
  PictureRender(const Picture& picture, const Options& options, const Environment& environment, std::ostream& err)
      : picture_(picture),
        options_(options),
        environment_(environment),
        err_(err),
        messages_(err, picture.line_number) {}

  // For a sheet: no file of its own, the picture kept.
  LineOutcome run_for_sheet() {
    LineOutcome outcome;
    const auto run = headless_backends();
    Installed installed{run->backends};
    set_up_picture(picture_.line);
    const Drawn drawn = draw(options_.passes, nullptr);
    if (drawn.ending == Ending::ended_early) outcome.result = ended_early(false);
    outcome.picture = sheet_picture(graphics_surface(), options_.reduction);
    return outcome;
  }

  ToolResult run() {
    std::optional<std::uint64_t> passes = options_.passes;
    // Frames are spaced over all the passes, so their number is found first.
    if (!passes && options_.format == ImageFormat::gif) {
      const std::optional<Settling> settling = settle_headless();
      if (!settling) return ended_by_signal();
      passes = settling->passes;
    }
    std::optional<FileReplacement> file;
    if (options_.format != ImageFormat::none) {
      // Before drawing, so that a file that cannot be written is told at once.
      Expected<FileReplacement> begun = FileReplacement::begin(picture_.output);
      if (!begun) return failure(begun.error());
      file.emplace(std::move(*begun));
    }
    const auto run = options_.window ? window_backends(environment_, options_) : headless_backends();
    window_ = run->window.get();
    Installed installed{run->backends};
    if (options_.window && !open_window(messages_, options_.terminal)) return {exit_status::failed, 0};
    set_up_picture(picture_.line);
    // For the name s saves the still picture under.
    const std::string line = format_summary_line(picture_.line);
    name_picture(line.substr(0, line.find('\n')));
    const Drawn drawn = draw(passes, file ? &*file : nullptr);
    if (drawn.ending == Ending::failed) return failure({drawn.reason});
    if (drawn.ending == Ending::ended_early) return ended_early(file.has_value());
    if (file) {
      if (const Status finished = finish_file(*file); !finished) return failure(finished.error());
    }
    // In the terminal, said once the picture has made way for the text.
    if (drawn.ending == Ending::stopped && !options_.terminal) say_stopped(file ? &*file : nullptr);
    if (options_.window) {
      // Drawn to the end, the picture is as still as one stopped by Esc.
      note_drawing_stopped(stopped_at_);
      hold_until_esc();
    }
    if (options_.terminal) {
      closegraph();
      if (drawn.ending == Ending::stopped) say_stopped(file ? &*file : nullptr);
    }
    for (const std::string& report : picture_reports()) messages_.say(report);
    return pending_signal() != 0 ? ended_by_signal() : ToolResult{};
  }

 private:
  std::unique_ptr<ProgressBar> progress_bar(const std::string& what, std::uint64_t total) const {
    // Never over the picture in the terminal.
    const bool wanted = environment_.err_is_terminal && !options_.quiet && !options_.terminal;
    return std::make_unique<ProgressBar>(err_, wanted, "line " + std::to_string(picture_.line_number) + what, total,
                                         environment_.err_columns);
  }

  // A GIF is written frame by frame as it is drawn; a PNG from the surface
  // the drawing left.
  Status finish_file(FileReplacement& file) const {
    if (options_.format == ImageFormat::png) {
      const Status written = write_png(file.take_descriptor(), graphics_surface(), options_.scale);
      if (!written) return Failure{cannot_write(file, written.error())};
    }
    return file.commit();
  }

  // Nothing when a signal ended it.
  std::optional<Settling> settle_headless() {
    const auto run = headless_backends();
    Installed installed{run->backends};
    set_up_picture(picture_.line);
    const auto bar = progress_bar(", finding the passes", settle_bound);
    ChunkedDrawing drawing{[&](std::uint64_t drawn) { bar->update(drawn); }};
    const Settling settling = draw_until_settled(picture_.line, drawing);
    bar->finish();
    if (settling.interrupted) return std::nullopt;
    report_settling(messages_, settling);
    return settling;
  }

  // Esc, not a close of the window nor a signal.
  bool stopped_by_esc() const { return window_ != nullptr && !window_->closed() && pending_signal() == 0; }

  Drawn draw(std::optional<std::uint64_t> passes, FileReplacement* file) {
    const auto bar = progress_bar("", passes.value_or(settle_bound));
    const auto count = options_.window ? ChunkedDrawing::Count::exactly : ChunkedDrawing::Count::by_chunk;
    ChunkedDrawing drawing{[&](std::uint64_t drawn) { bar->update(drawn); }, count};
    const Drawn drawn = draw_with(drawing, passes, file);
    bar->finish();
    stopped_at_ = drawing.drawn();
    return drawn;
  }

  Drawn draw_with(ChunkedDrawing& drawing, std::optional<std::uint64_t> passes, FileReplacement* file) {
    if (options_.format == ImageFormat::gif && file != nullptr) {
      const GifAnimation::Timing timing{options_.delay_ms ? (*options_.delay_ms + 5) / 10 : GifAnimation::frame_delay,
                                        options_.loop};
      Expected<std::unique_ptr<GifAnimation>> animation =
          GifAnimation::open(file->take_descriptor(), graphics_surface(), options_.scale, timing);
      if (!animation) return failed({cannot_write(*file, animation.error())});
      Drawn drawn = draw_frames(drawing, **animation, *passes);
      if (drawn.ending == Ending::failed) drawn.reason = cannot_write(*file, {drawn.reason});
      return drawn;
    }
    if (passes) return {went_on(drawing.draw_to(*passes)), {}};
    const Settling settling = draw_until_settled(picture_.line, drawing);
    if (settling.interrupted) return {went_on(false), {}};
    report_settling(messages_, settling);
    return {};
  }

  Ending went_on(bool drawn_to_the_end) const {
    if (drawn_to_the_end) return Ending::complete;
    return stopped_by_esc() ? Ending::stopped : Ending::ended_early;
  }

  // A stop by Esc makes the picture as it stands the last frame.
  Drawn draw_frames(ChunkedDrawing& drawing, GifAnimation& animation, std::uint64_t passes) const {
    const auto frames = static_cast<std::uint64_t>(options_.frames);
    Ending ending = Ending::complete;
    for (std::uint64_t j = 1; j <= frames && ending == Ending::complete; ++j) {
      const std::uint64_t pass = options_.spacing == FrameSpacing::linear ? frame_pass(j, frames, passes)
                                                                          : geometric_frame_pass(j, frames, passes);
      ending = went_on(drawing.draw_to(pass));
      if (ending == Ending::ended_early) return {ending, {}};
      const Status added = animation.add_frame(graphics_surface(), j == frames || ending == Ending::stopped);
      if (!added) return failed(added.error());
    }
    if (const Status finished = animation.finish(); !finished) return failed(finished.error());
    return {ending, {}};
  }

  void say_stopped(const FileReplacement* file) const {
    messages_.say("stopped by Esc at " + std::to_string(stopped_at_) + " passes" +
                  (file != nullptr ? "; '" + file->target().string() + "' shows the picture as it stood" : "") +
                  " (--passes " + std::to_string(stopped_at_) + " draws it again)");
  }

  ToolResult failure(const Failure& failure) const {
    messages_.say(failure.reason);
    return {exit_status::failed, 0};
  }

  ToolResult ended_early(bool file_wanted) const {
    if (pending_signal() != 0) return ended_by_signal();
    if (!file_wanted) return {};
    messages_.say("the drawing was ended before it was complete; no file was written");
    return {exit_status::failed, 0};
  }

  static ToolResult ended_by_signal() { return {exit_status_of_signal(pending_signal()), pending_signal()}; }

  const Picture& picture_;
  const Options& options_;
  const Environment& environment_;
  std::ostream& err_;
  Messages messages_;
  const WatchedWindow* window_ = nullptr;
  std::uint64_t stopped_at_ = 0;
};

ToolResult bad_input(const Environment& environment, const std::string& message) {
  *environment.err << tool_name << ": " << message << '\n';
  return {exit_status::bad_input, 0};
}

bool is_blank_line(std::string_view text) { return text.find_first_not_of(" \t\r") == std::string_view::npos; }

// Lines are read one at a time and each checked at once, only the parsed
// line kept: a huge or endless input costs no more memory than one line, and
// a signal is seen between lines.
class LineReader {
 public:
  LineReader(const Options& options, const Environment& environment) : options_(options), environment_(environment) {}

  Expected<std::vector<Picture>, ToolResult> read() {
    if (options_.line) {
      if (const auto bad = add(*options_.line, 1)) return *bad;
    } else {
      std::istream& in = *environment_.in;
      for (int number = 1;; ++number) {
        in.getline(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        const auto length = static_cast<std::size_t>(in.gcount());
        if (const int signal = pending_signal()) return ToolResult{exit_status_of_signal(signal), signal};
        if (in.fail() && !in.eof() && length + 1 == buffer_.size()) {
          return bad_input(environment_, "line " + std::to_string(number) + " is longer than " +
                                             std::to_string(longest_line) + " characters: not a summary line");
        }
        if (in.fail() && length == 0) break;
        const std::string_view text{buffer_.data(), std::strlen(buffer_.data())};
        if (!is_blank_line(text)) {
          if (const auto bad = add(text, number)) return *bad;
        }
        if (in.eof()) break;
      }
    }
    if (pictures_.empty())
      return bad_input(environment_, "no summary line: give one as the argument or on standard input");
    number_outputs();
    return std::move(pictures_);
  }

 private:
  std::optional<ToolResult> add(std::string_view text, int number) {
    const ParsedLine line = parse_summary_line(text);
    if (!line) return bad_input(environment_, describe(line.error(), number));
    pictures_.push_back({*line, number, options_.output});
    return std::nullopt;
  }

  void number_outputs() {
    if (pictures_.size() < 2 || options_.sheet_columns > 0 || options_.output.empty()) return;
    for (Picture& picture : pictures_) picture.output = numbered_output(options_.output, picture.line_number);
  }

  const Options& options_;
  const Environment& environment_;
  // One more than the longest line, for getline's end of string.
  std::array<char, longest_line + 1> buffer_{};
  std::vector<Picture> pictures_;
};

// Help and version go to standard output, which may be full or closed.
ToolResult print(const Environment& environment, const std::string& text) {
  errno = 0;
  *environment.out << text << std::flush;
  if (*environment.out) return {};
  const int error = errno;
  *environment.err << tool_name << ": cannot write to standard output"
                   << (error != 0 ? std::string{": "} + std::strerror(error) : std::string{}) << '\n';
  return {exit_status::failed, 0};
}

int jobs_for(const Options& options, const Environment& environment) {
  // One window at a time: lines in the window are drawn one after another.
  if (options.window) return 1;
  return options.jobs > 0 ? options.jobs : std::max(environment.cores, 1);
}

class Run {
 public:
  Run(const Options& options, const Environment& environment, const std::vector<Picture>& pictures)
      : options_(options), environment_(environment), pictures_(pictures) {}

  ToolResult run() {
    const int jobs = jobs_for(options_, environment_);
    // Several at once: one bar for the lines, none per line.
    parallel_ = jobs > 1 && pictures_.size() > 1;
    if (options_.sheet_columns > 0) make_sheet();
    const bool wanted = environment_.err_is_terminal && !options_.quiet && parallel_;
    lines_bar_ = std::make_unique<ProgressBar>(*environment_.err, wanted, "drawing", pictures_.size(),
                                               environment_.err_columns, "lines");
    const int signal = render_lines(
        pictures_.size(), jobs, [&](std::size_t i) { return render(i); },
        [&](std::size_t i, LineOutcome& outcome) { take(i, outcome); });
    lines_bar_->finish();
    if (signal != 0) return {exit_status_of_signal(signal), signal};
    if (sheet_ && first_failure_.status == exit_status::ok) write_sheet();
    return first_failure_;
  }

 private:
  LineOutcome render(std::size_t index) {
    std::ostringstream messages;
    Environment environment = environment_;
    if (parallel_) environment.err_is_terminal = false;
    PictureRender render{pictures_[index], options_, environment, parallel_ ? messages : *environment_.err};
    LineOutcome outcome = sheet_ ? render.run_for_sheet() : LineOutcome{render.run(), {}, {}};
    outcome.messages = messages.str();
    return outcome;
  }

  void take(std::size_t index, LineOutcome& outcome) {
    if (!outcome.messages.empty()) {
      lines_bar_->erase();
      *environment_.err << outcome.messages << std::flush;
    }
    if (first_failure_.status == exit_status::ok) first_failure_ = outcome.result;
    if (sheet_) sheet_->place(index, outcome.picture);
    lines_bar_->update(index + 1);
  }

  void make_sheet() {
    const int reduction = options_.reduction;
    sheet_ = std::make_unique<ContactSheet>(pictures_.size(), options_.sheet_columns,
                                            (Surface::width + reduction - 1) / reduction,
                                            (Surface::height + reduction - 1) / reduction, options_.scale,
                                            static_cast<std::uint8_t>(pictures_.front().line.bkcolor));
  }

  void write_sheet() {
    const auto say = [&](const std::string& text) {
      *environment_.err << tool_name << ": " << text << '\n';
      first_failure_ = {exit_status::failed, 0};
    };
    Expected<FileReplacement> file = FileReplacement::begin(options_.output);
    if (!file) return say(file.error().reason);
    const Status written = write_png(file->take_descriptor(), sheet_->grid(), standard_palette, 1);
    if (!written) return say(cannot_write(*file, written.error()));
    if (const Status committed = file->commit(); !committed) say(committed.error().reason);
  }

  const Options& options_;
  const Environment& environment_;
  const std::vector<Picture>& pictures_;
  bool parallel_ = false;
  std::unique_ptr<ContactSheet> sheet_;
  std::unique_ptr<ProgressBar> lines_bar_;
  // The outcome of the first line that did not end well, in input order.
  ToolResult first_failure_;
};

}  // namespace

std::string numbered_output(const std::string& output, int line_number) {
  const std::filesystem::path path{output};
  const std::string name = path.stem().string() + "-" + std::to_string(line_number) + path.extension().string();
  return (path.parent_path() / name).string();
}

ToolResult run_tool(const std::vector<std::string>& arguments, const Environment& environment) {
  const Expected<Options, UsageError> parsed = parse_options(arguments);
  if (!parsed) return bad_input(environment, parsed.error().message + "\nTry '" + tool_name + " --help'.");
  const Options& options = *parsed;
  if (options.help) return print(environment, usage_text);
  if (options.version) return print(environment, std::string{tool_name} + " " + GYRO_VERSION + "\n");
  const auto reader = std::make_unique<LineReader>(options, environment);
  const Expected<std::vector<Picture>, ToolResult> read = reader->read();
  if (!read) return read.error();
  return Run{options, environment, *read}.run();
}

}  // namespace gyro::replay
