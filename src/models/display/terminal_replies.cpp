#include "models/display/terminal_replies.h"

#include <charconv>
#include <vector>

namespace gyro {
namespace {

constexpr unsigned char escape_byte = 0x1B;
// Longer is no answer to this query: given back as it came.
constexpr std::size_t longest_answer = 256;

// The numbers of a parameter string such as "62;4;22".
std::vector<int> numbers(std::string_view text) {
  std::vector<int> out;
  while (!text.empty()) {
    const std::size_t end = text.find(';');
    const std::string_view part = text.substr(0, end);
    int value = -1;
    const auto [ptr, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    out.push_back(error == std::errc{} && ptr == part.data() + part.size() ? value : -1);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

}  // namespace

void ReplyScanner::feed(std::string_view bytes) {
  for (const char c : bytes) byte(static_cast<unsigned char>(c));
}

std::string ReplyScanner::take_other_bytes() {
  std::string out;
  out.swap(other_);
  return out;
}

void ReplyScanner::byte(unsigned char b) {
  if (state_ != State::ground) sequence_.push_back(static_cast<char>(b));
  switch (state_) {
    case State::ground:
      if (b == escape_byte) {
        state_ = State::escape;
        sequence_.assign(1, static_cast<char>(b));
      } else {
        other_.push_back(static_cast<char>(b));
      }
      return;
    case State::escape:
      if (b == escape_byte) {
        // The first was the Esc key.
        other_.push_back(static_cast<char>(escape_byte));
        sequence_.assign(1, static_cast<char>(b));
      } else if (b == '[') {
        state_ = State::csi;
      } else if (b == '_' || b == 'P' || b == ']') {
        state_ = State::string;
      } else {
        // A key (Alt with something, or Esc and then more): not ours.
        other_ += sequence_;
        state_ = State::ground;
      }
      return;
    case State::csi:
      if (b >= 0x40 && b <= 0x7E) {
        end_csi(b);
      } else if (b < 0x20 || sequence_.size() > longest_answer) {
        other_ += sequence_;
        state_ = State::ground;
      }
      return;
    case State::string:
      if (b == escape_byte) state_ = State::string_escape;
      if (b == 0x07) end_string();
      if (state_ == State::string && sequence_.size() > longest_answer) {
        other_ += sequence_;
        state_ = State::ground;
      }
      return;
    case State::string_escape:
      if (b == '\\') {
        end_string();
      } else {
        state_ = State::string;
      }
      return;
  }
}

void ReplyScanner::end_csi(unsigned char final_byte) {
  state_ = State::ground;
  // ESC [ and the final byte around the parameters.
  const std::string_view body = std::string_view{sequence_}.substr(2, sequence_.size() - 3);
  if (final_byte == 'c' && body.starts_with('?')) {
    for (const int attribute : numbers(body.substr(1))) answers_.sixel = answers_.sixel || attribute == 4;
    finished_ = true;
    return;
  }
  if (final_byte == 't') {
    const std::vector<int> values = numbers(body);
    if (values.size() == 3 && values[0] == 4 && values[1] > 0 && values[2] > 0) {
      text_area_ = PixelSize{values[2], values[1]};
    }
    return;
  }
  // A key after all (a cursor key typed during the round).
  other_ += sequence_;
}

void ReplyScanner::end_string() {
  state_ = State::ground;
  const std::string_view text{sequence_};
  // ESC _ G <keys> ; <message> ESC \ : OK, or an error such as ENOTSUPPORTED.
  if (text.starts_with("\x1b_G") && text.find("i=31") != std::string_view::npos) {
    answers_.kitty_graphics = answers_.kitty_graphics || text.find(";OK") != std::string_view::npos;
  }
}

}  // namespace gyro
