// Where the picture goes: the setting, whether a window opened, whether a
// terminal is there and what it answered.
#include "models/display/display_choice.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace gyro {
namespace {

using S = DisplaySetting;
using K = DisplayKind;

// The first flag is kitty graphics, the second sixel. The third is left at its default here and
// set only in no_answer.
constexpr TerminalAnswers kitty_and_sixel{true, true};
constexpr TerminalAnswers sixel_only{false, true};
constexpr TerminalAnswers nothing_special{false, false};
// Asked but silent, which is not the same as std::nullopt, where no question was put at all.
constexpr TerminalAnswers no_answer{false, false, false};

// One row of the decision table: the facts given to choose_display() and the display it must
// return.
struct Case {
  const char* name;
  // In order: the setting, whether a window opened, whether there is a terminal, whether it is
  // inside a multiplexer, whether it is dumb, and its answers if it was asked.
  DisplayFacts facts;
  DisplayKind chosen;
};

// Makes a failure name its case instead of dumping the bytes of the facts.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Under the automatic setting an open window wins, then kitty, sixel and cells in that order. A
// multiplexer rules out kitty even when the terminal claims it, so kitty with sixel gives sixel,
// and kitty alone gives cells. The window setting does not fall back to the terminal. A kind set
// by hand overrides the window, the answers, the multiplexer and a dumb terminal, but still needs
// a terminal to draw on.
const Case cases[] = {
    {"window_first", {S::automatic, true, true, false, false, kitty_and_sixel}, K::window},
    {"kitty_before_sixel", {S::automatic, false, true, false, false, kitty_and_sixel}, K::kitty},
    {"sixel_from_attribute_4", {S::automatic, false, true, false, false, sixel_only}, K::sixel},
    {"cells_otherwise", {S::automatic, false, true, false, false, nothing_special}, K::cells},
    {"cells_when_unasked", {S::automatic, false, true, false, false, std::nullopt}, K::cells},
    {"neither_window_nor_terminal", {S::automatic, false, false, false, false, std::nullopt}, K::none},
    {"multiplexer_passes_no_kitty", {S::automatic, false, true, true, false, TerminalAnswers{true, false}}, K::cells},
    {"multiplexer_passing_sixel", {S::automatic, false, true, true, false, kitty_and_sixel}, K::sixel},
    {"window_setting_never_the_terminal", {S::window, false, true, false, false, kitty_and_sixel}, K::none},
    {"window_setting_with_a_window", {S::window, true, true, false, false, std::nullopt}, K::window},
    {"terminal_setting_over_a_window", {S::terminal, true, true, false, false, sixel_only}, K::sixel},
    {"terminal_setting_without_terminal", {S::terminal, true, false, false, false, std::nullopt}, K::none},
    {"kitty_by_hand", {S::kitty, false, true, true, false, std::nullopt}, K::kitty},
    {"sixel_by_hand_over_a_window", {S::sixel, true, true, false, false, nothing_special}, K::sixel},
    {"cells_by_hand_over_kitty", {S::cells, false, true, false, false, kitty_and_sixel}, K::cells},
    {"dumb_terminal_silent", {S::automatic, false, true, false, true, no_answer}, K::none},
    // Never asked, and not drawn on whatever it would have said.
    {"dumb_terminal_even_if_it_answered", {S::automatic, false, true, false, true, sixel_only}, K::none},
    {"dumb_terminal_set_as_the_terminal", {S::terminal, false, true, false, true, std::nullopt}, K::none},
    {"dumb_terminal_with_a_window", {S::automatic, true, true, false, true, std::nullopt}, K::window},
    {"dumb_terminal_by_hand", {S::cells, false, true, false, true, std::nullopt}, K::cells},
    {"silent_terminal_gets_cells", {S::automatic, false, true, false, false, no_answer}, K::cells},
    {"by_hand_needs_a_terminal", {S::cells, false, false, false, false, std::nullopt}, K::none},
};

class DisplayChoiceCase : public ::testing::TestWithParam<Case> {};

// The choice depends on the facts alone, so no window or terminal has to exist for these tests.
TEST_P(DisplayChoiceCase, Chooses) { EXPECT_EQ(choose_display(GetParam().facts), GetParam().chosen); }

// The case names become test names, so a new row needs a unique one made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Facts, DisplayChoiceCase, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string{info.param.name}; });

// Only the automatic setting leaves both open. The window and terminal settings each keep to their
// own side, and a kind set by hand settles the matter, so neither function says yes.
TEST(DisplayChoice, WindowTriedAndTerminalAskedOnlyWhereTheSettingLeavesTheChoice) {
  struct Expected {
    DisplaySetting setting;
    bool window;
    bool asks;
  };
  for (const Expected e : {Expected{S::automatic, true, true}, Expected{S::window, true, false},
                           Expected{S::terminal, false, true}, Expected{S::kitty, false, false},
                           Expected{S::sixel, false, false}, Expected{S::cells, false, false}}) {
    EXPECT_EQ(tries_window(e.setting), e.window) << static_cast<int>(e.setting);
    EXPECT_EQ(asks_terminal(e.setting), e.asks) << static_cast<int>(e.setting);
  }
}

// A terminal that takes no escape sequence is written none: not even the
// query, unless an image was chosen by hand (which asks only its size).
TEST(DisplayChoice, SendsTheQueryOnlyWhereItCanBeTaken) {
  struct Expected {
    DisplaySetting setting;
    bool terminal;
    bool dumb;
    bool sends;
  };
  for (const Expected e : {Expected{S::automatic, true, false, true}, Expected{S::automatic, true, true, false},
                           Expected{S::terminal, true, false, true}, Expected{S::terminal, true, true, false},
                           Expected{S::kitty, true, true, true}, Expected{S::sixel, true, false, true},
                           Expected{S::cells, true, false, false}, Expected{S::window, true, false, false},
                           Expected{S::automatic, false, false, false}, Expected{S::kitty, false, false, false}}) {
    // Fresh facts for each row, so that nothing carries over from the one before; fields not set
    // below keep their defaults.
    DisplayFacts facts;
    facts.setting = e.setting;
    facts.terminal = e.terminal;
    facts.dumb = e.dumb;
    EXPECT_EQ(sends_query(facts), e.sends) << static_cast<int>(e.setting) << (e.terminal ? " terminal" : "")
                                           << (e.dumb ? " dumb" : "");
  }
}

TEST(DisplayChoice, SaysWhyTheTerminalShowsNothing) {
  // Default facts have no terminal, which is what the first message relies on. Once there is one,
  // being dumb becomes the reason.
  DisplayFacts facts;
  EXPECT_EQ(no_terminal_display_reason(facts), "no terminal to show it in");
  facts.terminal = true;
  facts.dumb = true;
  EXPECT_EQ(no_terminal_display_reason(facts), "the terminal (TERM=dumb) cannot show a picture");
}

// The match is exact, with no folding of case and no trimming: "Kitty" and "sixel " are both
// unknown. An unknown value still yields the automatic setting, and the flag lets a caller tell it
// from an unset variable, which is automatic without the flag.
TEST(DisplayChoice, ReadsTheSetting) {
  struct Read {
    const char* value;
    DisplaySetting setting;
    bool unknown;
  };
  for (const Read r : {Read{nullptr, S::automatic, false}, Read{"", S::automatic, false},
                       Read{"window", S::window, false}, Read{"terminal", S::terminal, false},
                       Read{"kitty", S::kitty, false}, Read{"sixel", S::sixel, false},
                       Read{"cells", S::cells, false}, Read{"Kitty", S::automatic, true},
                       Read{"sixel ", S::automatic, true}, Read{"x11", S::automatic, true}}) {
    const DisplaySettingRead read = read_display_setting(r.value);
    EXPECT_EQ(read.setting, r.setting) << (r.value ? r.value : "unset");
    EXPECT_EQ(read.unknown, r.unknown) << (r.value ? r.value : "unset");
  }
}

// The arguments are the values of TERM, TMUX and STY, and any of them may be null. One sign is
// enough: a TERM for screen or tmux, or either of the other two being set under an ordinary TERM
// such as xterm.
TEST(DisplayChoice, KnowsAMultiplexerByItsEnvironment) {
  EXPECT_TRUE(in_multiplexer("screen-256color", nullptr, nullptr));
  EXPECT_TRUE(in_multiplexer("tmux-256color", nullptr, nullptr));
  EXPECT_TRUE(in_multiplexer("xterm-256color", "/tmp/tmux-0/default,1,0", nullptr));
  EXPECT_TRUE(in_multiplexer("xterm", nullptr, "1234.pts-0.host"));
  EXPECT_FALSE(in_multiplexer("xterm-kitty", nullptr, nullptr));
  EXPECT_FALSE(in_multiplexer(nullptr, "", ""));
}

}  // namespace
}  // namespace gyro
