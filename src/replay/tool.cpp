#include "replay/tool.h"

#include <cctype>
#include <filesystem>

#include "platform/graphics.h"
#include "platform/installed_backends.h"
#include "platform/keys.h"
#include "platform/memory_backends.h"
#include "platform/signals.h"
#include "replay/image_files.h"
#include "replay/output_file.h"
#include "replay/progress.h"
#include "replay/render.h"
#include "replay/summary_line.h"

namespace gyro::replay {
namespace {

const char* const usage_text =
    "Usage: gyroglyphicon-render [OPTION]... [SUMMARY-LINE]\n"
    "Draws the picture of a gyroglyphicon summary line, given as the argument or\n"
    "read from standard input, one picture per line.\n"
    "\n"
    "  --passes N     draw N passes (default: until the picture stops changing)\n"
    "  -o FILE.png    write the picture as an indexed PNG\n"
    "  -o FILE.gif    write it as a GIF; with --frames, an animation\n"
    "  --frames K     K frames of the figure building up, evenly spaced (1 to 1000)\n"
    "  --scale K      each pixel as a K x K square in the file (1 to 16)\n"
    "  --window       show the drawing in a window; Esc ends it\n"
    "  --quiet        no progress bar\n"
    "  --help         this text\n"
    "\n"
    "With several lines, FILE.png becomes FILE-N.png for line N.\n";

std::optional<std::uint64_t> whole_number(const std::string& text, std::uint64_t low, std::uint64_t high) {
  if (text.empty() || text.size() > 15) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value < low || value > high) return std::nullopt;
  return value;
}

ImageFormat format_of(const std::string& path) {
  std::string extension = std::filesystem::path{path}.extension().string();
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".png") return ImageFormat::png;
  if (extension == ".gif") return ImageFormat::gif;
  return ImageFormat::none;
}

// A summary line's field may be a negative number; no option starts so.
bool is_line_word(const std::string& argument) {
  if (argument.size() < 2 || argument[0] != '-') return true;
  return std::isdigit(static_cast<unsigned char>(argument[1])) != 0;
}

// Reads the arguments in order; the first problem is kept.
class ArgumentReader {
 public:
  explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  Expected<Options, UsageError> read() {
    std::vector<std::string> line_words;
    bool only_line_words = false;
    for (index_ = 0; index_ < arguments_.size() && !error_; ++index_) {
      const std::string& argument = arguments_[index_];
      if (only_line_words || is_line_word(argument)) {
        line_words.push_back(argument);
      } else if (argument == "--") {
        only_line_words = true;
      } else {
        read_option(argument);
      }
    }
    if (!line_words.empty()) options_.line = join(line_words);
    check_combinations();
    if (error_) return *error_;
    return options_;
  }

 private:
  void read_option(const std::string& argument) {
    const std::size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
    const std::string name = argument.substr(0, equals);
    if (equals != std::string::npos) attached_value_ = argument.substr(equals + 1);
    if (name == "--window") {
      options_.window = flag(name);
    } else if (name == "--quiet" || name == "-q") {
      options_.quiet = flag(name);
    } else if (name == "--help" || name == "-h") {
      options_.help = flag(name);
    } else if (name == "--passes") {
      options_.passes = number(name, 0, most_passes);
    } else if (name == "--scale") {
      options_.scale = static_cast<int>(number(name, 1, largest_scale).value_or(1));
      scale_given_ = true;
    } else if (name == "--frames") {
      options_.frames = static_cast<int>(number(name, 1, most_frames).value_or(1));
      frames_given_ = true;
    } else if (name == "-o" || name == "--output") {
      options_.output = value(name).value_or("");
    } else {
      fail("unknown option '" + argument + "'");
    }
    attached_value_.reset();
  }

  bool flag(const std::string& name) {
    if (attached_value_) fail("option '" + name + "' takes no value");
    return true;
  }

  std::optional<std::string> value(const std::string& name) {
    if (attached_value_) return attached_value_;
    if (index_ + 1 < arguments_.size()) return arguments_[++index_];
    fail("option '" + name + "' needs a value");
    return std::nullopt;
  }

  std::optional<std::uint64_t> number(const std::string& name, std::uint64_t low, std::uint64_t high) {
    const std::optional<std::string> text = value(name);
    if (!text) return std::nullopt;
    const std::optional<std::uint64_t> parsed = whole_number(*text, low, high);
    if (!parsed) {
      fail("option '" + name + "' needs a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
           ": '" + *text + "'");
    }
    return parsed;
  }

  void check_combinations() {
    if (error_) return;
    if (!options_.output.empty()) {
      options_.format = format_of(options_.output);
      if (options_.format == ImageFormat::none)
        fail("the output file must end in .png or .gif: '" + options_.output + "'");
    }
    if (frames_given_ && options_.format != ImageFormat::gif) fail("--frames needs -o FILE.gif");
    if (scale_given_ && options_.format == ImageFormat::none) fail("--scale needs -o FILE.png or -o FILE.gif");
  }

  static std::string join(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    return line;
  }

  void fail(std::string message) {
    if (!error_) error_ = UsageError{std::move(message)};
  }

  const std::vector<std::string>& arguments_;
  std::size_t index_ = 0;
  std::optional<std::string> attached_value_;
  Options options_;
  bool scale_given_ = false;
  bool frames_given_ = false;
  std::optional<UsageError> error_;
};

struct Picture {
  SummaryLine line;
  int line_number = 0;
  std::string output;
};

// One-line messages on standard error, each naming the tool and the line.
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

// The backends of one drawing, kept together for as long as it runs.
struct RunBackends {
  MemoryBackends memory;
  std::unique_ptr<Display> window;
  std::unique_ptr<Clock> clock;
  Backends backends;
};

std::unique_ptr<RunBackends> headless_backends() {
  auto run = std::make_unique<RunBackends>();
  run->memory.terminal.is_available = false;
  run->backends = run->memory.backends(polls_per_look_in_real_use);
  return run;
}

// The window with a real clock, paced as the program paces it.
std::unique_ptr<RunBackends> window_backends(const Environment& environment) {
  auto run = headless_backends();
  run->window = environment.make_window();
  run->clock = environment.make_clock();
  run->backends.display = run->window.get();
  run->backends.clock = run->clock.get();
  run->backends.frame_ms = Backends{}.frame_ms;
  run->backends.idle_ms = Backends{}.idle_ms;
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

bool open_window(const Messages& messages) {
  i16 driver = 0;
  i16 mode = 0;
  initgraph(&driver, &mode, "");
  const i16 code = graphresult();
  if (code == graphics_error::ok) return true;
  messages.say(std::string{"cannot open the window: "} + grapherrormsg(code));
  return false;
}

// The picture, once drawn, stays in the window until Esc or until the
// window is closed.
void hold_until_esc() {
  while (as_unsigned(KeyEvent()) != ESC) {
  }
}

enum class Ending { complete, ended_early, failed };

// How a drawing ended; the reason when it failed.
struct Drawn {
  Ending ending = Ending::complete;
  std::string reason;
};

Drawn failed(const Failure& failure) { return {Ending::failed, failure.reason}; }

Drawn draw_frames(ChunkedDrawing& drawing, GifAnimation& animation, int frames, std::uint64_t passes) {
  for (int j = 1; j <= frames; ++j) {
    if (!drawing.draw_to(frame_pass(static_cast<std::uint64_t>(j), static_cast<std::uint64_t>(frames), passes))) {
      return {Ending::ended_early, {}};
    }
    if (const Status added = animation.add_frame(graphics_surface(), j == frames); !added) return failed(added.error());
  }
  if (const Status finished = animation.finish(); !finished) return failed(finished.error());
  return {};
}

class PictureRender {
 public:
  PictureRender(const Picture& picture, const Options& options, const Environment& environment)
      : picture_(picture),
        options_(options),
        environment_(environment),
        messages_(*environment.err, picture.line_number) {}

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
    const auto run = options_.window ? window_backends(environment_) : headless_backends();
    Installed installed{run->backends};
    if (options_.window && !open_window(messages_)) return {exit_status::failed, 0};
    set_up_picture(picture_.line);
    const Drawn drawn = draw(passes, file);
    if (drawn.ending == Ending::failed) return failure({drawn.reason});
    if (drawn.ending == Ending::ended_early) return ended_early(file.has_value());
    if (file) {
      if (const Status finished = finish_file(*file); !finished) return failure(finished.error());
    }
    if (options_.window) hold_until_esc();
    return pending_signal() != 0 ? ended_by_signal() : ToolResult{};
  }

 private:
  std::unique_ptr<ProgressBar> progress_bar(const std::string& what, std::uint64_t total) const {
    const bool wanted = environment_.err_is_terminal && !options_.quiet;
    return std::make_unique<ProgressBar>(*environment_.err, wanted,
                                         "line " + std::to_string(picture_.line_number) + what, total);
  }

  // A GIF is written frame by frame as it is drawn; a PNG from the surface
  // the drawing left.
  Status finish_file(FileReplacement& file) const {
    if (options_.format == ImageFormat::png) {
      const Status written = write_png(file.take_descriptor(), graphics_surface(), options_.scale);
      if (!written) return Failure{"cannot write '" + file.target().string() + "': " + written.error().reason};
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

  Drawn draw(std::optional<std::uint64_t> passes, std::optional<FileReplacement>& file) {
    const auto bar = progress_bar("", passes.value_or(settle_bound));
    ChunkedDrawing drawing{[&](std::uint64_t drawn) { bar->update(drawn); }};
    if (options_.format == ImageFormat::gif) {
      Expected<std::unique_ptr<GifAnimation>> animation =
          GifAnimation::open(file->take_descriptor(), graphics_surface(), options_.scale);
      if (!animation) return failed(animation.error());
      return draw_frames(drawing, **animation, options_.frames, *passes);
    }
    if (passes) return {drawing.draw_to(*passes) ? Ending::complete : Ending::ended_early, {}};
    const Settling settling = draw_until_settled(picture_.line, drawing);
    bar->finish();
    if (settling.interrupted) return {Ending::ended_early, {}};
    report_settling(messages_, settling);
    return {};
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

  static ToolResult ended_by_signal() { return {128 + pending_signal(), pending_signal()}; }

  const Picture& picture_;
  const Options& options_;
  const Environment& environment_;
  Messages messages_;
};

struct NumberedText {
  int number;
  std::string text;
};

bool is_blank_line(const std::string& text) { return text.find_first_not_of(" \t\r") == std::string::npos; }

std::vector<NumberedText> read_lines(std::istream& in) {
  std::vector<NumberedText> lines;
  std::string text;
  for (int number = 1; std::getline(in, text); ++number) {
    if (!is_blank_line(text)) lines.push_back({number, text});
  }
  return lines;
}

ToolResult bad_input(const Environment& environment, const std::string& message) {
  *environment.err << tool_name << ": " << message << '\n';
  return {exit_status::bad_input, 0};
}

// Every line's picture, or how the run ends when a line is bad or missing:
// all are checked before any is drawn.
Expected<std::vector<Picture>, ToolResult> read_pictures(const Options& options, const Environment& environment) {
  const std::vector<NumberedText> texts =
      options.line ? std::vector<NumberedText>{{1, *options.line}} : read_lines(*environment.in);
  if (const int signal = pending_signal()) return ToolResult{128 + signal, signal};
  if (texts.empty()) return bad_input(environment, "no summary line: give one as the argument or on standard input");
  std::vector<Picture> pictures;
  for (const NumberedText& text : texts) {
    const ParsedLine line = parse_summary_line(text.text);
    if (!line) return bad_input(environment, describe(line.error(), text.number));
    const bool numbered = texts.size() > 1 && !options.output.empty();
    pictures.push_back({*line, text.number,
                        numbered ? numbered_output(options.output, text.number) : options.output});
  }
  return pictures;
}

}  // namespace

Expected<Options, UsageError> parse_options(const std::vector<std::string>& arguments) {
  return ArgumentReader{arguments}.read();
}

std::string numbered_output(const std::string& output, int line_number) {
  const std::filesystem::path path{output};
  const std::string name = path.stem().string() + "-" + std::to_string(line_number) + path.extension().string();
  return (path.parent_path() / name).string();
}

ToolResult run_tool(const std::vector<std::string>& arguments, const Environment& environment) {
  const Expected<Options, UsageError> parsed = parse_options(arguments);
  if (!parsed) return bad_input(environment, parsed.error().message + "\nTry '" + tool_name + " --help'.");
  const Options& options = *parsed;
  if (options.help) {
    *environment.out << usage_text;
    return {};
  }
  const Expected<std::vector<Picture>, ToolResult> read = read_pictures(options, environment);
  if (!read) return read.error();
  const std::vector<Picture>& pictures = *read;
  for (const Picture& picture : pictures) {
    const ToolResult result = PictureRender{picture, options, environment}.run();
    if (result.status != exit_status::ok || result.signal != 0) return result;
  }
  return {};
}

}  // namespace gyro::replay
