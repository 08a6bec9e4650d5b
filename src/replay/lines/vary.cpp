/*
 * Makes changed copies of a summary line by way of its text: the line is written out and split
 * into words, one word is replaced, and the words are joined and read again by parse_summary_line,
 * whose verdict settles whether the value fits. A command line value goes through parse_vary
 * first; vary_line then tries the numbers from vary_values in turn, while neighbours needs no
 * option and tries the numbers next to the line's own. position_of and field_at describe one word
 * order in opposite directions, so a change to the line's layout has to be made in both.
 */
#include "replay/lines/vary.h"

#include <charconv>
#include <optional>

#include "engine/arm_table.h"
#include "engine/parameters.h"
#include "models/whole_number.h"

namespace gyro::replay {
namespace {

constexpr const char* field_list = "detail, offset, xnum, ynum, num_arms, rad_numK (K from 0), bkcolor";
// The distance from -32768 to 32767, so the widest step that can still reach a second value.
constexpr std::int32_t most_step = 65535;

// Each blank ends a word, so positions are right only while the written line has single blanks
// between its fields; a doubled one would give an empty word and shift all that follow.
std::vector<std::string> words_of(const SummaryLine& line) {
  std::vector<std::string> words;
  const std::string text = line_text(line);
  std::size_t start = 0;
  while (start <= text.size()) {
    // For the last word find gives npos, which min turns into the text's size; start then becomes
    // size + 1 and the loop ends.
    const std::size_t end = std::min(text.find(' ', start), text.size());
    words.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

// "rad_num12" names arm 12; nothing for any other name.
std::optional<int> arm_of(std::string_view field) {
  constexpr std::string_view prefix = "rad_num";
  if (field.substr(0, prefix.size()) != prefix || field.size() == prefix.size()) return std::nullopt;
  const std::string_view digits = field.substr(prefix.size());
  // One way to write each arm: no leading zeros.
  if (digits.size() > 1 && digits[0] == '0') return std::nullopt;
  // The bound is the most arms a line may have, not the count of a particular line, which
  // position_of compares later.
  const std::optional<std::uint64_t> arm = whole_number(digits, 0, max_arm_count - 1);
  if (!arm) return std::nullopt;
  return static_cast<int>(*arm);
}

bool is_field(std::string_view field) {
  return field == "detail" || field == "offset" || field == "xnum" || field == "ynum" || field == "num_arms" ||
         field == "bkcolor" || arm_of(field).has_value();
}

// The sign is taken off first because the 16-bit range is uneven: "-32768" is read with the limit
// 32768, while "32768" is refused by the limit 32767.
std::optional<std::int32_t> signed_number(std::string_view text) {
  const bool negative = !text.empty() && text[0] == '-';
  const std::optional<std::uint64_t> magnitude =
      whole_number(text.substr(negative ? 1 : 0), 0, negative ? 32768 : 32767);
  if (!magnitude) return std::nullopt;
  const auto value = static_cast<std::int32_t>(*magnitude);
  return negative ? -value : value;
}

// Where the field stands among the line's words; nothing when the line has
// no such field.
std::optional<std::size_t> position_of(const SummaryLine& line, std::string_view field) {
  // The offset word, when there is one, moves xnum and all that follows one place to the right.
  const std::size_t num_arms_at = is_offset_mode(line.ch) ? 5 : 4;
  if (field == "detail") return 0;
  if (field == "offset") return num_arms_at == 5 ? std::optional<std::size_t>{2} : std::nullopt;
  if (field == "xnum") return num_arms_at - 2;
  if (field == "ynum") return num_arms_at - 1;
  if (field == "num_arms") return num_arms_at;
  // The last word, after the divisors: a plain line with 3 arms has num_arms at 4, the divisors at
  // 5 to 7 and bkcolor at 8.
  if (field == "bkcolor") return num_arms_at + static_cast<std::size_t>(line.num_arms) + 1;
  // A name that is no arm becomes max_arm_count, one past the highest arm number, and so fails the
  // next test like an arm the line lacks.
  const int arm = arm_of(field).value_or(max_arm_count);
  if (arm >= line.num_arms) return std::nullopt;
  return num_arms_at + 1 + static_cast<std::size_t>(arm);
}

// Why the line has no such field, for the user.
std::string missing_field(const SummaryLine& line, const std::string& field) {
  if (field == "offset")
    return "--vary offset: the line is in plain mode (" + std::string{line.ch} + ") and has no offset";
  const std::string arms = std::to_string(line.num_arms);
  return "--vary " + field + ": the line has " + arms +
         (line.num_arms == 1 ? " arm, rad_num0 alone"
                             : " arms, rad_num0 to rad_num" + std::to_string(line.num_arms - 1));
}

// The radius list cut to the new count, or extended by its last divisor.
void fit_radius_list(std::vector<std::string>& words, std::size_t num_arms_at, int old_count, std::int32_t new_count) {
  if (new_count < 1 || new_count > max_arm_count) return;  // refused by the line check
  const auto first = words.begin() + static_cast<std::ptrdiff_t>(num_arms_at + 1);
  // A copy, because insert with a count must not be given a reference into the same vector. The
  // old count must be at least 1, or this would pick up the num_arms word.
  const std::string last = *(first + old_count - 1);
  if (new_count < old_count) {
    words.erase(first + new_count, first + old_count);
  } else {
    // Divisors 5 3 taken from 2 arms to 4 become 5 3 3 3; an unchanged count inserts nothing.
    words.insert(first + old_count, static_cast<std::size_t>(new_count - old_count), last);
  }
}

// The line with the field at the value, as the tool's own check reads it:
// it decides what a line can hold. The field must be one the line has.
ParsedLine changed(const SummaryLine& line, std::string_view field, std::size_t position, std::int32_t value) {
  std::vector<std::string> words = words_of(line);
  words[position] = std::to_string(value);
  // The list has to follow the count, or bkcolor would no longer stand where the count puts it.
  if (field == "num_arms") fit_radius_list(words, position, line.num_arms, value);
  return parse_summary_line(joined(words));
}

// The field at one of the line's word positions, by the manual page's name;
// position 1, the mode letter, is no field to vary.
std::string field_at(const SummaryLine& line, std::size_t position) {
  const std::size_t num_arms_at = is_offset_mode(line.ch) ? 5 : 4;
  if (position == 0) return "detail";
  if (position == 2 && num_arms_at == 5) return "offset";
  if (position == num_arms_at - 2) return "xnum";
  if (position == num_arms_at - 1) return "ynum";
  if (position == num_arms_at) return "num_arms";
  // In a plain line with 2 arms, positions 5 and 6 are rad_num0 and rad_num1, and 7 falls through
  // to bkcolor.
  if (position <= num_arms_at + static_cast<std::size_t>(line.num_arms)) {
    return "rad_num" + std::to_string(position - num_arms_at - 1);
  }
  return "bkcolor";
}

}  // namespace

Expected<VarySpec> parse_vary(std::string_view text) {
  const auto bad = [&](const std::string& why) {
    return Failure{"--vary needs FIELD=FROM..TO or FIELD=FROM..TO:STEP, " + why + ": '" + std::string{text} + "'"};
  };
  const std::size_t equals = text.find('=');
  const std::size_t dots = text.find("..");
  if (equals == std::string_view::npos || dots == std::string_view::npos || dots < equals) return bad("as detail=1..8");
  VarySpec spec;
  spec.field = std::string{text.substr(0, equals)};
  if (!is_field(spec.field)) {
    return Failure{"--vary: no field '" + spec.field + "'; the fields are " + field_list};
  }
  const std::string_view after = text.substr(dots + 2);
  const std::size_t colon = after.find(':');
  // For "detail=1..8:2" the equals sign is at 6 and the dots at 8, which leaves "1" for FROM and
  // "8:2" for the rest.
  const std::optional<std::int32_t> from = signed_number(text.substr(equals + 1, dots - equals - 1));
  // Without a colon the count is npos, so TO takes the whole rest and the step keeps its default
  // of 1.
  const std::optional<std::int32_t> to = signed_number(after.substr(0, colon));
  if (!from || !to) return bad("FROM and TO numbers from -32768 to 32767");
  spec.from = *from;
  spec.to = *to;
  if (colon != std::string_view::npos) {
    const std::optional<std::uint64_t> step = whole_number(after.substr(colon + 1), 1, most_step);
    if (!step) return bad("STEP a whole number from 1 to " + std::to_string(most_step));
    spec.step = static_cast<std::int32_t>(*step);
  }
  return spec;
}

std::vector<std::int32_t> vary_values(const VarySpec& spec) {
  std::vector<std::int32_t> values;
  const std::int32_t direction = spec.to >= spec.from ? 1 : -1;
  // The factor lets one test serve both directions: 1..8:3 gives 1, 4, 7 and 5..1:2 gives 5, 3, 1.
  // TO is included only when a step lands on it. The step must be positive or the loop would not
  // end; 32 bits leave room for the last step past TO.
  for (std::int32_t v = spec.from; direction * (spec.to - v) >= 0; v += direction * spec.step) values.push_back(v);
  return values;
}

Expected<std::vector<SummaryLine>> vary_line(const SummaryLine& line, const VarySpec& spec) {
  // Found once, since every value is put into the original line and not into the previous result.
  const std::optional<std::size_t> position = position_of(line, spec.field);
  if (!position) return Failure{missing_field(line, spec.field)};
  std::vector<SummaryLine> lines;
  for (const std::int32_t value : vary_values(spec)) {
    const ParsedLine varied = changed(line, spec.field, *position, value);
    if (!varied) return Failure{"--vary " + spec.field + "=" + std::to_string(value) + ": " + varied.error().problem};
    lines.push_back(*varied);
  }
  return lines;
}

std::vector<Neighbour> neighbours(const SummaryLine& line) {
  std::vector<Neighbour> found;
  const std::vector<std::string> words = words_of(line);
  for (std::size_t position = 0; position < words.size(); ++position) {
    if (position == 1) continue;
    // Wider than a field, so that 32767 + 1 is an ordinary number for the line check to judge.
    std::int32_t value = 0;
    std::from_chars(words[position].data(), words[position].data() + words[position].size(), value);
    const std::string field = field_at(line, position);
    for (const std::int32_t next : {value - 1, value + 1}) {
      // Unlike in vary_line, a refused value is passed over and the search goes on.
      if (const ParsedLine varied = changed(line, field, position, next)) found.push_back({field, next, *varied});
    }
  }
  return found;
}

std::string line_text(const SummaryLine& line) {
  std::string text = format_summary_line(line);
  // Relies on the line end being exactly one character; words_of would otherwise find part of it
  // in the bkcolor word.
  text.pop_back();
  return text;
}

}  // namespace gyro::replay
