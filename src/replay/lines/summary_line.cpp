/*
 * Turns the text of a summary line into a SummaryLine and back, and words what is wrong with a bad
 * one. Parsing splits the text at blanks, then FieldReader takes the fields from left to right,
 * checks each and keeps the first problem with its position. The arm count decides how many fields
 * the line must have, so it is checked before the divisors are read. format_summary_line writes
 * the fields in the order parse_summary_line reads them, and the two must change together.
 */
#include "replay/lines/summary_line.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/parameters.h"

namespace gyro::replay {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The fields are views into text, which must outlive them.
std::vector<std::string_view> split_fields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && is_blank(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && !is_blank(text[i])) ++i;
    // Trailing blanks leave start at the end of the text; without this check they would add an
    // empty field.
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

// The field as it stands, cut short and with odd bytes escaped so that the
// message stays one readable line.
std::string quoted(std::string_view field) {
  constexpr std::size_t longest_shown = 24;
  std::string shown;
  for (const char c : field.substr(0, longest_shown)) {
    // Where char is signed, a byte of 0x80 or more would be negative and index hex out of bounds;
    // as unsigned, 0xC3 is shown as \xc3.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      shown += c;
    } else {
      static constexpr char hex[] = "0123456789abcdef";
      shown += "\\x";
      shown += hex[byte >> 4];
      shown += hex[byte & 0x0F];
    }
  }
  if (field.size() > longest_shown) shown += "...";
  return "'" + shown + "'";
}

// Reads the fields in order; the first problem is kept and later reads are
// ignored, so the parser reads as a straight list of fields.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : fields_(split_fields(text)) {}

  const std::optional<LineError>& error() const { return error_; }

  // The next field as a 16-bit number.
  i16 number(const std::string& name) {
    // After a failure the result is a mere 0, so the caller must look at error() before using it.
    const std::optional<std::string_view> text = next(name);
    if (!text) return 0;
    const std::optional<std::int32_t> value = decimal(*text);
    if (!value) {
      fail(name, "not a number: " + quoted(*text));
      return 0;
    }
    if (*value < -32768 || *value > 32767) {
      fail(name, "out of range -32768 to 32767: " + quoted(*text));
      return 0;
    }
    return static_cast<i16>(*value);
  }

  char mode(const std::string& name) {
    const std::optional<std::string_view> text = next(name);
    if (!text) return 'n';
    if (text->size() != 1 || !is_mode_answer((*text)[0])) {
      fail(name, "not one of Y, y, N, n: " + quoted(*text));
      return 'n';
    }
    return (*text)[0];
  }

  i16 divisor(const std::string& name) {
    const i16 value = number(name);
    // A failed number() also gives 0; without the look at error_ this message would replace the
    // first problem.
    if (!error_ && value == 0) fail(name, "a divisor of 0 would divide by zero");
    return value;
  }

  i16 in_range(const std::string& name, i16 low, i16 high, const char* what) {
    const i16 value = number(name);
    if (!error_ && (value < low || value > high)) {
      // next() has already moved past the field, so the one just read is at position_ - 1.
      fail(name, std::string{"not "} + what + " from " + std::to_string(low) + " to " + std::to_string(high) + ": " +
                     quoted(fields_[position_ - 1]));
    }
    return value;
  }

  // The fields the line must have, known once the arm count is read.
  void expect_count(std::size_t expected, const std::string& name, i16 num_arms) {
    // Too many fields are refused as well as too few. No field is read here, so the problem is
    // reported at the arm count, the last one read.
    if (error_ || fields_.size() == expected) return;
    fail(name, std::to_string(num_arms) + (num_arms == 1 ? " arm needs " : " arms need ") + std::to_string(expected) +
                   " fields, the line has " + std::to_string(fields_.size()));
  }

 private:
  std::optional<std::string_view> next(const std::string& name) {
    if (error_) return std::nullopt;
    if (position_ == fields_.size()) {
      // Counts the missing field as read, so that the message names its place: on a line of three
      // fields, field 4 is missing.
      ++position_;
      fail(name,
           "missing, the line has " + std::to_string(fields_.size()) + (fields_.size() == 1 ? " field" : " fields"));
      return std::nullopt;
    }
    return fields_[position_++];
  }

  static std::optional<std::int32_t> decimal(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
      negative = text[0] == '-';
      i = 1;
    }
    // Empty text or a sign alone has no digits.
    if (i == text.size()) return std::nullopt;
    // Anything past six digits is out of range anyway; stop before overflow.
    std::int32_t magnitude = 0;
    for (; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return std::nullopt;
      // The value stops growing but later characters are still checked: 12345678 stays at 1234567,
      // which number() finds out of range, while 12345678x is not a number.
      if (magnitude < 1'000'000) magnitude = magnitude * 10 + (text[i] - '0');
    }
    return negative ? -magnitude : magnitude;
  }

  // Replaces whatever error is there, so callers make sure that there is none yet.
  void fail(const std::string& name, std::string problem) {
    error_ = LineError{static_cast<int>(position_), name, std::move(problem)};
  }

  std::vector<std::string_view> fields_;
  std::size_t position_ = 0;  // fields read so far
  std::optional<LineError> error_;
};

std::string rad_num_name(int arm) { return "rad_num of arm " + std::to_string(arm); }

}  // namespace

ParsedLine parse_summary_line(std::string_view text) {
  FieldReader reader{text};
  SummaryLine line;
  line.detail = reader.number("detail");
  line.ch = reader.mode("ch");
  if (is_offset_mode(line.ch)) line.offset = reader.number("offset");
  line.xnum = reader.divisor("xnum");
  line.ynum = reader.divisor("ynum");
  line.num_arms = reader.in_range("num_arms", 1, max_arm_count, "an arm count");
  // The fields up to and including the arm count; with one divisor per arm and the colour, three
  // arms make 6 + 3 + 1 = 10 fields in offset mode, else 9.
  const std::size_t leading_fields = is_offset_mode(line.ch) ? 6 : 5;
  reader.expect_count(leading_fields + static_cast<std::size_t>(line.num_arms) + 1, "num_arms", line.num_arms);
  // Must come before the loop: in_range returns even a value it refused, and such an arm count
  // could run past the end of rad_num.
  if (reader.error()) return *reader.error();
  // Arms are counted from 0, in messages too.
  for (int k = 0; k < line.num_arms; ++k) line.rad_num[static_cast<unsigned>(k)] = reader.divisor(rad_num_name(k));
  line.bkcolor = reader.in_range("bkcolor", 0, 15, "a colour");
  if (reader.error()) return *reader.error();
  return line;
}

std::string describe(const LineError& error, int line_number) {
  return "line " + std::to_string(line_number) + ", field " + std::to_string(error.position) + " (" + error.field +
         "): " + error.problem;
}

// The offset is left out unless the mode uses it, as the parser would take it for xnum. The line
// ends with a newline, so that several can simply be joined. num_arms must not exceed the size of
// rad_num.
std::string format_summary_line(const SummaryLine& line) {
  std::string text = std::to_string(line.detail) + ' ' + line.ch + ' ';
  if (is_offset_mode(line.ch)) text += std::to_string(line.offset) + ' ';
  text += std::to_string(line.xnum) + ' ' + std::to_string(line.ynum) + ' ' + std::to_string(line.num_arms) + ' ';
  for (int k = 0; k < line.num_arms; ++k) text += std::to_string(line.rad_num[static_cast<unsigned>(k)]) + ' ';
  return text + std::to_string(line.bkcolor) + '\n';
}

}  // namespace gyro::replay
