// The terminal's answers to the query round: read for what they say, and
// never taken as keys; keys typed meanwhile kept as they came.
#include "models/display/terminal_replies.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "models/keys/key_parser.h"
#include "models/keys/keyboard_buffer.h"

namespace gyro {
namespace {

// Feeds byte strings to a ReplyScanner, and in the last test to a KeyParser as well, to check that
// answers are kept apart from typed keys. Each row gives the chunks in the order they arrive and
// what the scanner should report afterwards: whether the round is finished, the graphics found,
// the text area's size and the bytes left over. Those leftover bytes are what a key parser then
// turns into keys.
struct Case {
  const char* name;
  std::vector<std::string> chunks;
  bool finished;
  bool kitty;
  bool sixel;
  std::optional<PixelSize> area;
  std::string other;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The answer of the form ESC [ ? ... c finishes the round, and a 4 among its numbers, matched as a
// whole number, means sixel. The size answer gives height before width, so 4;960;1280 becomes 1280
// x 960. In keys_typed_meanwhile the ESC after the last answer is not among the bytes handed back.
const Case cases[] = {
    {"kitty", {"\x1b_Gi=31;OK\x1b\\\x1b[4;960;1280t\x1b[?62;c"}, true, true, false, PixelSize{1280, 960}, ""},
    {"kitty_refusing", {"\x1b_Gi=31;ENOTSUPPORTED:no\x1b\\\x1b[?62;c"}, true, false, false, std::nullopt, ""},
    {"xterm_vt340", {"\x1b[4;624;784t", "\x1b[?63;1;2;4;6;9;15;22c"}, true, false, true, PixelSize{784, 624}, ""},
    {"attribute_4_alone", {"\x1b[?4c"}, true, false, true, std::nullopt, ""},
    {"attribute_44_is_not_4", {"\x1b[?62;44c"}, true, false, false, std::nullopt, ""},
    {"tmux", {"\x1b[?1;2c"}, true, false, false, std::nullopt, ""},
    {"split_anywhere", {"\x1b", "_Gi=3", "1;OK\x1b", "\\\x1b[", "?62;4", "c"}, true, true, true, std::nullopt, ""},
    {"silent_terminal", {}, false, false, false, std::nullopt, ""},
    {"keys_typed_meanwhile", {"y\x1b[A\x1b[?62c\x1b"}, true, false, false, std::nullopt, "y\x1b[A"},
    {"esc_typed_meanwhile", {"\x1b\x1b[?62c"}, true, false, false, std::nullopt, "\x1b"},
    {"another_image_answer", {"\x1b_Gi=7;OK\x1b\\\x1b[?62c"}, true, false, false, std::nullopt, ""},
    {"zero_size_is_unknown", {"\x1b[4;0;0t\x1b[?62c"}, true, false, false, std::nullopt, ""},
};

class ReplyCase : public ::testing::TestWithParam<Case> {};

TEST_P(ReplyCase, ReadsTheAnswers) {
  const Case& c = GetParam();
  ReplyScanner scanner;
  // One scanner takes all the chunks, so an answer cut in two has to be remembered between calls.
  for (const std::string& chunk : c.chunks) scanner.feed(chunk);
  EXPECT_EQ(scanner.finished(), c.finished);
  EXPECT_EQ(scanner.answers().kitty_graphics, c.kitty);
  EXPECT_EQ(scanner.answers().sixel, c.sixel);
  ASSERT_EQ(scanner.text_area().has_value(), c.area.has_value());
  if (c.area) {
    EXPECT_EQ(scanner.text_area()->width, c.area->width);
    EXPECT_EQ(scanner.text_area()->height, c.area->height);
  }
  EXPECT_EQ(scanner.take_other_bytes(), c.other);
  // Taking the bytes empties the store, so no key is delivered twice.
  EXPECT_EQ(scanner.take_other_bytes(), "");
}

// GoogleTest wants these names unique and made of letters, digits and underscores, which binds the
// name of each new row.
INSTANTIATE_TEST_SUITE_P(Answers, ReplyCase, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string{info.param.name}; });

std::vector<u16> keys_of(KeyParser& parser, const std::string& bytes) {
  std::vector<u16> out;
  for (const char b : bytes) {
    for (const u16 key : parser.feed(static_cast<unsigned char>(b))) out.push_back(key);
  }
  // A trailing ESC could still begin a sequence; the timeout tells the parser that nothing more
  // comes.
  for (const u16 key : parser.timeout()) out.push_back(key);
  return out;
}

// Whether the answers come within the round (and are read by the scanner,
// which gives the keys back) or late (and reach the key parser itself),
// only the keys typed come out as keys.
TEST(TerminalReplies, NeverBecomeKeys) {
  const std::string answers = "\x1b_Gi=31;OK\x1b\\\x1b[4;480;640t\x1b[?62;4;22c";
  const std::string typed = "a\x1b[B";
  ReplyScanner scanner;
  scanner.feed(typed.substr(0, 1) + answers.substr(0, 20) + answers.substr(20) + typed.substr(1));
  KeyParser in_round;
  EXPECT_EQ(keys_of(in_round, scanner.take_other_bytes()), (std::vector<u16>{'a', keys::down}));

  // Here the answers go straight to a parser, which has to swallow them itself between the a and
  // the down arrow.
  KeyParser late;
  EXPECT_EQ(keys_of(late, typed.substr(0, 1) + answers + typed.substr(1)), (std::vector<u16>{'a', keys::down}));
}

}  // namespace
}  // namespace gyro
