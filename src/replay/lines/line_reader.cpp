/*
 * Gathers the pictures to draw from the line argument or, without one, from standard input, and
 * stops at the first bad line or signal. Each text goes through add(), which parses it and keeps
 * the result with its line number. Outputs are numbered last, once it is known whether there are
 * several pictures. The pictures are then moved out, so a reader serves for one read().
 */
#include "replay/lines/line_reader.h"

#include <cstring>
#include <filesystem>

#include "services/signals.h"
#include "replay/messages.h"

namespace gyro::replay {
namespace {

bool is_blank_line(std::string_view text) { return text.find_first_not_of(" \t\r") == std::string_view::npos; }

}  // namespace

std::string numbered_output(const std::string& output, int line_number) {
  const std::filesystem::path path{output};
  const std::string name = path.stem().string() + "-" + std::to_string(line_number) + path.extension().string();
  return (path.parent_path() / name).string();
}

Expected<std::vector<Picture>, ToolResult> LineReader::read() {
  if (options_.line) {
    if (const auto bad = add(*options_.line, 1)) return *bad;
  } else if (const auto ended = read_input()) {
    return *ended;
  }
  if (pictures_.empty()) return bad_input(environment_, "no summary line: give one as the argument or on standard input");
  number_outputs();
  return std::move(pictures_);
}

std::optional<ToolResult> LineReader::read_input() {
  std::istream& in = *environment_.in;
  for (int number = 1;; ++number) {
    in.getline(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
    const auto length = static_cast<std::size_t>(in.gcount());
    // Looked at before the stream's state, so that a read broken off by a signal is not taken for
    // the end of input.
    if (const int signal = pending_signal()) return ToolResult{exit_status_of_signal(signal), signal};
    // getline fails once longest_line characters are stored and more follow; a last line of just
    // that length sets eof instead and passes.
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
  return std::nullopt;
}

std::optional<ToolResult> LineReader::add(std::string_view text, int number) {
  const ParsedLine line = parse_summary_line(text);
  if (!line) return bad_input(environment_, describe(line.error(), number));
  pictures_.push_back({*line, number, options_.output});
  return std::nullopt;
}

void LineReader::number_outputs() {
  if (pictures_.size() < 2 || options_.sheet_columns > 0 || options_.output.empty()) return;
  for (Picture& picture : pictures_) picture.output = numbered_output(options_.output, picture.line_number);
}

}  // namespace gyro::replay
