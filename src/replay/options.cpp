// The command line of gyroglyphicon-render, read in order; the first
// problem is the one reported.
#include <cctype>
#include <filesystem>

#include "models/whole_number.h"
#include "replay/explore_options.h"
#include "replay/images/gallery.h"
#include "replay/images/image_files.h"
#include "replay/tool.h"

namespace gyro::replay {
namespace {

// Only the last extension counts, in either case: "a.PNG" is a PNG and "a.png.gif" a GIF.
ImageFormat format_of(const std::string& path) {
  std::string extension = std::filesystem::path{path}.extension().string();
  // tolower is undefined for negative values other than EOF, which a plain char above 127 may be,
  // hence the cast.
  for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (extension == ".png") return ImageFormat::png;
  if (extension == ".gif") return ImageFormat::gif;
  return ImageFormat::none;
}

// A summary line's field may be a negative number; no option starts so.
bool is_line_word(const std::string& argument) {
  // An empty argument and a lone "-" are too short to be options and go to the line.
  if (argument.size() < 2 || argument[0] != '-') return true;
  return std::isdigit(static_cast<unsigned char>(argument[1])) != 0;
}

// The GIF stores frame times in hundredths of a second, in 16 bits.
constexpr std::uint64_t least_delay_ms = 10;
// 65535 hundredths of a second, at 10 ms each.
constexpr std::uint64_t most_delay_ms = 655'350;

// Goes through the arguments once. Errors are not thrown but kept in error_, which ends the loop
// in read() and takes the place of the options, so values set after a failure do not reach the
// caller. The arguments are held by reference and must outlive the reader.
class ArgumentReader {
 public:
  explicit ArgumentReader(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  Expected<Options, UsageError> read() {
    std::vector<std::string> line_words;
    bool only_line_words = false;
    // value() moves index_ too, when an option takes the next argument as its value.
    for (index_ = 0; index_ < arguments_.size() && !error_; ++index_) {
      const std::string& argument = arguments_[index_];
      if (only_line_words || is_line_word(argument)) {
        // Line words may stand on both sides of an option; they are gathered in order and joined
        // at the end.
        line_words.push_back(argument);
      } else if (argument == "--") {
        only_line_words = true;
      } else {
        read_option(argument);
      }
    }
    if (!line_words.empty()) options_.line = join(line_words);
    // With --help or --version the options need not fit together, but an error met while reading
    // them is still returned.
    if (!options_.help && !options_.version) check_combinations();
    if (error_) return *error_;
    return options_;
  }

 private:
  void read_option(const std::string& argument) {
    // Only long options are split at "=": "--scale=2" gives the name "--scale" and the value "2".
    std::size_t split = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
    // -j4 as well as -j 4.
    if (argument.rfind("-j", 0) == 0 && argument.size() > 2) split = 2;
    const std::string name = argument.substr(0, split);
    // The character at the split is skipped only if it is "=", so "-j4" and "-j=4" both give "4".
    if (split != std::string::npos) attached_value_ = argument.substr(split + (argument[split] == '=' ? 1 : 0));
    if (name == "--window") {
      options_.window = flag(name);
      // Kept apart from options_.window, which --terminal sets as well, so that giving both can be
      // noticed later.
      window_given_ = true;
    } else if (name == "--terminal") {
      // Shown like the window, only in the terminal.
      options_.window = flag(name);
      options_.terminal = true;
    } else if (name == "--quiet" || name == "-q") {
      options_.quiet = flag(name);
    } else if (name == "--help" || name == "-h") {
      options_.help = flag(name);
    } else if (name == "--version") {
      options_.version = flag(name);
    } else if (name == "--loop") {
      options_.loop = flag(name);
    } else if (name == "--passes") {
      options_.passes = number(name, 0, most_passes);
    } else if (name == "--scale") {
      read_scale(name);
    } else if (name == "--tempo") {
      read_tempo(name);
    } else if (name == "--spacing") {
      read_spacing(name);
    } else if (name == "--frames") {
      // The 1 is used only after number() has recorded an error, so it is not seen outside.
      options_.frames = static_cast<int>(number(name, 1, most_frames).value_or(1));
      frames_given_ = true;
    } else if (name == "--delay") {
      if (const auto ms = number(name, least_delay_ms, most_delay_ms)) options_.delay_ms = static_cast<int>(*ms);
    } else if (name == "-j" || name == "--jobs") {
      options_.jobs = static_cast<int>(number(name, 1, most_jobs).value_or(1));
    } else if (name == "--sheet") {
      options_.sheet_columns = static_cast<int>(number(name, 1, most_sheet_columns).value_or(1));
    } else if (name == "-o" || name == "--output") {
      options_.output = value(name).value_or("");
      // A missing value also ends up empty here, but has been reported by then; this message is
      // for a name given as "".
      if (!error_ && options_.output.empty()) fail("option '" + name + "' needs a file name, not an empty one");
      output_given_ = true;
    } else if (name == "--random") {
      options_.random_count = number(name, 1, most_random_lines);
    } else if (name == "--seed") {
      if (const auto seed = number(name, 0, largest_seed)) options_.seed = static_cast<std::uint32_t>(*seed);
    } else if (name == "--vary") {
      read_vary(name);
    } else if (name == "--labels") {
      options_.labels = flag(name);
    } else if (name == "--gallery") {
      options_.gallery = value(name).value_or("");
      if (!error_ && options_.gallery.empty()) fail("option '" + name + "' needs a directory, not an empty name");
    } else {
      fail("unknown option '" + argument + "'");
    }
    // Left in place, the value would be taken by the next option.
    attached_value_.reset();
  }

  void read_tempo(const std::string& name) {
    // Noted apart from the value, since a tempo equal to the default must still be refused without
    // a window.
    tempo_given_ = true;
    const std::optional<std::string> text = value(name);
    if (!text) return;
    if (const std::optional<Tempo> tempo = parse_tempo(*text)) {
      options_.tempo = *tempo;
    } else {
      fail("option '" + name + "' needs passes a second (1 to 1000000000, or with k or M: 4k, 16M) or unpaced: '" +
           *text + "'");
    }
  }

  void read_spacing(const std::string& name) {
    spacing_given_ = true;
    const std::optional<std::string> text = value(name);
    if (!text) return;
    if (*text == "geometric" || *text == "linear") {
      options_.spacing = *text == "linear" ? FrameSpacing::linear : FrameSpacing::geometric;
    } else {
      fail("option '" + name + "' needs geometric or linear: '" + *text + "'");
    }
  }

  // K, or 1/K for a sheet.
  void read_scale(const std::string& name) {
    scale_given_ = true;
    const std::optional<std::string> text = value(name);
    if (!text) return;
    // "1/4" sets the reduction to 4 and "4" sets the scale to 4; both have the same upper limit.
    const bool fraction = text->rfind("1/", 0) == 0;
    const std::optional<std::uint64_t> k = whole_number(fraction ? text->substr(2) : *text, 1, largest_scale);
    if (!k) {
      fail("option '" + name + "' needs a whole number from 1 to " + std::to_string(largest_scale) +
           (fraction ? std::string{" after 1/"} : std::string{}) + ": '" + *text + "'");
      return;
    }
    (fraction ? options_.reduction : options_.scale) = static_cast<int>(*k);
  }

  void read_vary(const std::string& name) {
    // Reading goes on to take the value, but this error came first and stays the one reported.
    if (options_.vary) fail("one --vary at a time");
    const std::optional<std::string> text = value(name);
    if (!text) return;
    const Expected<VarySpec> variation = parse_vary(*text);
    if (!variation) return fail(variation.error().reason);
    options_.vary = *variation;
  }

  // True even after a failure, when the options are dropped anyway.
  bool flag(const std::string& name) {
    if (attached_value_) fail("option '" + name + "' takes no value");
    return true;
  }

  // An attached value comes first; otherwise the next argument is taken whatever it looks like, so
  // "-o --quiet" names a file "--quiet".
  std::optional<std::string> value(const std::string& name) {
    if (attached_value_) return attached_value_;
    if (index_ + 1 < arguments_.size()) return arguments_[++index_];
    fail("option '" + name + "' needs a value");
    return std::nullopt;
  }

  // Nothing is returned only after an error has been recorded, so callers need not report one
  // themselves.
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

  // The order of the checks decides which message the user sees when several apply, because fail()
  // keeps the first.
  void check_combinations() {
    if (error_) return;
    if (!options_.output.empty()) {
      // Has to come before the other checks, which go by the format; it stays at its default when
      // no output was named.
      options_.format = format_of(options_.output);
      if (options_.format == ImageFormat::none)
        fail("the output file must end in .png or .gif: '" + options_.output + "'");
    }
    const bool gif = options_.format == ImageFormat::gif;
    if (frames_given_ && !gif) fail("--frames needs -o FILE.gif");
    if (spacing_given_ && !frames_given_) fail("--spacing needs --frames");
    if (tempo_given_ && !options_.window) fail("--tempo needs --window or --terminal");
    const bool gallery = !options_.gallery.empty();
    if (scale_given_ && options_.format == ImageFormat::none && !gallery)
      fail("--scale needs -o FILE.png or -o FILE.gif");
    if (options_.loop && !gif) fail("--loop needs -o FILE.gif");
    if (options_.delay_ms && !gif) fail("--delay needs -o FILE.gif");
    if (options_.sheet_columns > 0) check_sheet();
    // "--scale 1/1" reduces nothing and passes this check without a sheet.
    if (options_.reduction > 1 && options_.sheet_columns == 0 && !gallery) fail("--scale 1/K needs --sheet");
    if (const std::optional<std::string> problem = explore_option_problem(options_)) fail(*problem);
    // A scale of either form keeps the default away, so "--scale 2" with a gallery leaves the
    // reduction as it was.
    if (gallery && !scale_given_) options_.reduction = default_thumbnail_reduction;
    if (window_given_ && options_.terminal) fail("--window or --terminal: not both");
    if (!output_given_ && !options_.window && !gallery && !makes_lines(options_))
      fail("nothing to write: give -o FILE, --window or --terminal");
  }

  void check_sheet() {
    if (options_.format != ImageFormat::png) fail("--sheet needs -o FILE.png");
    if (options_.window) fail("--sheet draws without a window: not with --window or --terminal");
  }

  static std::string join(const std::vector<std::string>& words) {
    std::string line;
    // One quoted argument "a b" and two arguments a and b give the same line.
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    return line;
  }

  // Later failures are ignored, so a check may go on after failing without hiding the first cause.
  void fail(std::string message) {
    if (!error_) error_ = UsageError{std::move(message)};
  }

  const std::vector<std::string>& arguments_;
  std::size_t index_ = 0;
  bool window_given_ = false;
  std::optional<std::string> attached_value_;
  Options options_;
  bool scale_given_ = false;
  bool frames_given_ = false;
  bool spacing_given_ = false;
  bool tempo_given_ = false;
  bool output_given_ = false;
  std::optional<UsageError> error_;
};

}  // namespace

Expected<Options, UsageError> parse_options(const std::vector<std::string>& arguments) {
  return ArgumentReader{arguments}.read();
}

}  // namespace gyro::replay
