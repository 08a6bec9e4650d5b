// Terminal bytes to key codes: each case feeds its bytes one at a time, with
// the escape wait reported wherever a case says so.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "models/keys/key_parser.h"
#include "models/keys/keyboard_buffer.h"

namespace gyro {
namespace {

// A step of a case: bytes that arrive, or the escape wait passing.
const std::string wait = "<wait>";

struct Case {
  const char* name;
  std::vector<std::string> steps;
  std::vector<u16> keys;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<u16> run(KeyParser& parser, const std::vector<std::string>& steps) {
  std::vector<u16> out;
  for (const std::string& step : steps) {
    if (step == wait) {
      for (const u16 key : parser.timeout()) out.push_back(key);
      continue;
    }
    for (const char c : step) {
      for (const u16 key : parser.feed(static_cast<unsigned char>(c))) out.push_back(key);
    }
  }
  return out;
}

const Case cases[] = {
    // Plain bytes.
    {"letters", {"aZ9 ~"}, {'a', 'Z', '9', ' ', '~'}},
    {"cr_and_lf_are_enter", {"\r", "a\n"}, {keys::enter, 'a', keys::enter}},
    {"cr_lf_is_one_enter", {"1\r\n2\r\n"}, {'1', keys::enter, '2', keys::enter}},
    {"lf_cr_is_two_enters", {"\n\r"}, {keys::enter, keys::enter}},
    {"lf_lf_is_two_enters", {"\n\n"}, {keys::enter, keys::enter}},
    {"delete_and_ctrl_h_are_backspace", {"\x7f\x08"}, {keys::backspace, keys::backspace}},
    {"tab", {"\t"}, {keys::tab}},
    {"ctrl_d_stays_a_character", {"\x04"}, {0x04}},
    {"nul_is_ctrl_2", {std::string(1, '\0')}, {keys::ctrl_2}},
    {"utf8_bytes_one_by_one", {"\xc3\xa9"}, {0xC3, 0xA9}},

    // A lone ESC waits for the timeout.
    {"esc_needs_the_wait", {"\x1b"}, {}},
    {"esc_after_the_wait", {"\x1b", wait}, {ESC}},
    {"wait_without_esc_gives_nothing", {"a", wait, wait}, {'a'}},
    {"esc_esc", {"\x1b\x1b", wait}, {ESC, ESC}},
    {"esc_esc_waits_for_what_the_second_begins", {"\x1b\x1b"}, {}},
    {"esc_esc_esc", {"\x1b\x1b\x1b", wait}, {ESC, ESC, ESC}},
    {"esc_esc_then_a_letter_later", {"\x1b\x1b", wait, "a"}, {ESC, ESC, 'a'}},
    {"esc_waited_then_sequence", {"\x1b", wait, "\x1b[A"}, {ESC, keys::up}},
    {"esc_waited_then_bracket_is_plain", {"\x1b", wait, "[A"}, {ESC, '[', 'A'}},
    {"alt_letter", {"\x1bx"}, {keys::alt('x')}},
    {"alt_bracket_bare_introducer", {"\x1b[", wait}, {keys::alt('[')}},
    {"alt_capital_o_bare_introducer", {"\x1bO", wait}, {keys::alt('O')}},
    {"alt_bracket_broken_by_enter", {"\x1b[\r"}, {keys::alt('['), keys::enter}},
    {"esc_then_control_byte", {"\x1b\x7f"}, {keys::other}},
    {"esc_then_utf8", {"\x1b\xc3"}, {keys::other}},

    // An ESC before a whole key is Alt with it, never Esc: Alt with the
    // arrows and Page Up and Down (kUP3, kDN3, kLFT3, kRIT3; kdl1 and kil1
    // of linux-m1 and putty-m1), and tw100's ESC ESC E and ESC ESC a.
    {"alt_arrows",
     {"\x1b\x1b[A\x1b\x1b[B\x1b\x1b[C\x1b\x1b[D"},
     {keys::other, keys::other, keys::other, keys::other}},
    {"alt_page_up_and_down", {"\x1b\x1b[5~\x1b\x1b[6~"}, {keys::other, keys::other}},
    {"alt_alt_letters", {"\x1b\x1b" "E" "\x1b\x1b" "a"}, {keys::other, keys::other}},
    {"alt_ss3_arrow", {"\x1b\x1bOA"}, {keys::other}},
    {"alt_linux_console_f1", {"\x1b\x1b[[A"}, {keys::other}},
    {"alt_split_anywhere", {"\x1b", "\x1b", "[", "5", "~"}, {keys::other}},
    {"alt_bare_introducer", {"\x1b\x1b[", wait}, {keys::other}},
    {"alt_sequence_broken_by_enter", {"\x1b\x1b[1\r"}, {keys::other, keys::enter}},
    {"alt_letter_then_arrow", {"\x1b\x1bx\x1b[A"}, {keys::other, keys::up}},
    // An Esc typed just before an answer or a string is still Esc.
    {"esc_before_an_answer", {"\x1b\x1b[?62;4c"}, {ESC}},
    {"esc_before_a_size_report", {"\x1b\x1b[4;480;640t", "a"}, {ESC, 'a'}},
    {"esc_before_a_string", {"\x1b\x1b_Gi=31;OK\x1b\\"}, {ESC}},
    {"esc_before_a_string_ended_by_bel", {"\x1b\x1b]11;rgb:0/0/0\x07"}, {ESC}},
    {"esc_before_an_unfinished_string", {"\x1b\x1bPxyz", wait}, {ESC}},
    {"esc_before_a_string_broken_off", {"\x1b\x1bPxyz\x1b[B"}, {ESC, keys::down}},
    {"esc_before_a_string_ending_in_esc", {"\x1b\x1bPxyz\x1b", wait}, {ESC, ESC}},

    // xterm cursor and editing keys, both cursor modes.
    {"arrows_csi", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {keys::up, keys::down, keys::right, keys::left}},
    {"arrows_ss3", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, {keys::up, keys::down, keys::right, keys::left}},
    {"home_end_csi", {"\x1b[H\x1b[F"}, {keys::home, keys::end}},
    {"home_end_ss3", {"\x1bOH\x1bOF"}, {keys::home, keys::end}},
    {"editing_tilde",
     {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"},
     {keys::insert, keys::del, keys::page_up, keys::page_down}},
    {"home_end_tmux_screen_linux", {"\x1b[1~\x1b[4~"}, {keys::home, keys::end}},
    {"home_end_rxvt", {"\x1b[7~\x1b[8~"}, {keys::home, keys::end}},

    // Modifiers name the same key.
    {"ctrl_up", {"\x1b[1;5A"}, {keys::up}},
    {"shift_end", {"\x1b[1;2F"}, {keys::end}},
    {"ctrl_delete", {"\x1b[3;5~"}, {keys::del}},
    {"shift_f1_xterm", {"\x1b[1;2P"}, {keys::function(1)}},
    {"ctrl_f5", {"\x1b[15;5~"}, {keys::function(5)}},
    {"ss3_modified", {"\x1bO5A"}, {keys::up}},

    // Function keys.
    {"f1_to_f4_ss3", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"f1_to_f4_old_xterm", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}, {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
    {"f5_to_f10",
     {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"},
     {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
    {"f11_f12", {"\x1b[23~\x1b[24~"}, {keys::f11, keys::f12}},
    {"f1_to_f5_linux_console",
     {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
     {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
    {"linux_console_unknown", {"\x1b[[Z"}, {keys::other}},

    // The keypad in application mode.
    {"keypad_enter_and_digits", {"\x1bOM\x1bOp\x1bOy\x1bOk"}, {keys::enter, '0', '9', '+'}},

    // Unknown but well formed: some key, never Esc.
    {"unknown_tilde", {"\x1b[99~"}, {keys::other}},
    {"shifted_f_keys_rxvt", {"\x1b[25~"}, {keys::other}},
    {"back_tab", {"\x1b[Z"}, {keys::other}},
    {"private_marker", {"\x1b[?1;2h"}, {keys::other}},
    {"moved_arrow_is_no_key", {"\x1b[2A"}, {keys::other}},
    {"too_many_parameters", {"\x1b[27;5;27~"}, {keys::other}},
    {"sgr_mouse", {"\x1b[<0;10;20M"}, {keys::other}},
    {"tilde_without_number", {"\x1b[~"}, {keys::other}},
    // 2^32 + 3: must not wrap round to Delete.
    {"huge_number", {"\x1b[4294967299~"}, {keys::other}},

    // The terminal's answers to a query make no key, wherever they fall.
    {"device_attributes", {"\x1b[?62;4;22c"}, {}},
    {"secondary_device_attributes", {"\x1b[>41;380;0c"}, {}},
    {"text_area_in_pixels", {"\x1b[4;480;640t"}, {}},
    {"kitty_graphics_answer", {"\x1b_Gi=31;OK\x1b\\"}, {}},
    {"kitty_answer_split", {"\x1b_Gi=31;", "ENOTSUP", "PORTED\x1b", "\\"}, {}},
    {"osc_answer_ended_by_bel", {"\x1b]11;rgb:0000/0000/0000\x07"}, {}},
    {"dcs_answer", {"\x1bP1$r0m\x1b\\"}, {}},
    {"keys_around_answers", {"a\x1b_Gi=31;OK\x1b\\b\x1b[?6c\x1b[A"}, {'a', 'b', keys::up}},
    {"esc_after_an_answer", {"\x1b[?62;4c\x1b", wait}, {ESC}},
    {"answer_broken_off_by_a_key", {"\x1b_Gi=31\x1b[B"}, {keys::down}},
    {"esc_ending_an_unfinished_string", {"\x1bPxyz\x1b", wait}, {ESC}},
    {"unfinished_string_given_up", {"\x1b_G", wait, "q"}, {'q'}},

    // Split, broken and unfinished sequences.
    {"split_anywhere", {"\x1b", "[", "1;", "5", "A"}, {keys::up}},
    {"unfinished_needs_the_wait", {"\x1b[1;5"}, {}},
    {"unfinished_given_up", {"\x1b[1;5", wait, "a"}, {keys::other, 'a'}},
    {"broken_by_esc", {"\x1b[1\x1b[B"}, {keys::other, keys::down}},
    {"broken_by_enter", {"\x1b[12\r"}, {keys::other, keys::enter}},
    {"ss3_broken_by_utf8", {"\x1bO\xc3"}, {keys::alt('O'), 0xC3}},
    {"linux_console_broken", {"\x1b[[\r"}, {keys::other, keys::enter}},
    {"overlong_is_one_other",
     {"\x1b[" + std::string(100, '1') + "~x"},
     {keys::other, 'x'}},
    {"overlong_unfinished_given_up", {"\x1b[" + std::string(100, ';'), wait, "x"}, {keys::other, 'x'}},
    {"just_below_the_bound",
     {"\x1b[" + std::string(KeyParser::longest_sequence - 1, '0') + "3~"},
     {keys::del}},
};

class KeyParserCase : public ::testing::TestWithParam<Case> {};

TEST_P(KeyParserCase, GivesTheseKeys) {
  KeyParser parser;
  EXPECT_EQ(run(parser, GetParam().steps), GetParam().keys);
  // Whatever came before, the wait leaves nothing held and the next byte is
  // read afresh.
  parser.timeout();
  EXPECT_FALSE(parser.pending());
  EXPECT_EQ(run(parser, {"q"}), std::vector<u16>{'q'});
}

INSTANTIATE_TEST_SUITE_P(Bytes, KeyParserCase, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string{info.param.name}; });

// Every well-formed sequence, whatever its final byte, gives exactly one key
// and none of them Esc, with an ESC before it (Alt) or not: a cursor key
// must never end the drawing. Only the terminal's own reports (final t, and
// c after a private marker) give none, and an ESC before them is Esc.
TEST(KeyParser, NoSequenceIsEsc) {
  for (const std::string plain : {"\x1b[", "\x1b[1;5", "\x1b[3;2", "\x1bO", "\x1b[[", "\x1b[?25"}) {
    for (const std::string& introducer : {plain, "\x1b" + plain}) {
      const bool alt = introducer.starts_with("\x1b\x1b");
      const std::string name = (alt ? "ESC " : "") + plain.substr(1);
      for (int final_byte = 0x40; final_byte <= 0x7E; ++final_byte) {
        KeyParser parser;
        const std::vector<u16> keys = run(parser, {introducer + static_cast<char>(final_byte), wait});
        const bool csi = plain.starts_with("\x1b[") && plain != "\x1b[[";
        const bool report = csi && (final_byte == 't' || (final_byte == 'c' && plain == "\x1b[?25"));
        if (report) {
          EXPECT_EQ(keys, alt ? std::vector<u16>{ESC} : std::vector<u16>{}) << name << static_cast<char>(final_byte);
          continue;
        }
        ASSERT_EQ(keys.size(), 1u) << name << static_cast<char>(final_byte);
        EXPECT_NE(keys[0], ESC) << name << static_cast<char>(final_byte);
      }
    }
  }
}

TEST(KeyParser, PendingOnlyWhileUnsettled) {
  KeyParser parser;
  EXPECT_FALSE(parser.pending());
  parser.feed(0x1B);
  EXPECT_TRUE(parser.pending());
  parser.feed('[');
  EXPECT_TRUE(parser.pending());
  parser.feed('A');
  EXPECT_FALSE(parser.pending());
  parser.feed('\r');
  EXPECT_FALSE(parser.pending());  // a CR is Enter at once, needing no wait
}

}  // namespace
}  // namespace gyro
