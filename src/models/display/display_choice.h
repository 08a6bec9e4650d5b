#pragma once
// Where the picture is shown: a window when one opens, else the user's own
// terminal in the best way it answers to, else nowhere (the failure report).
// Pure, so that every case can be tried in a table.
#include <optional>
#include <string>
#include <string_view>

namespace gyro {

// GYROGLYPHICON_DISPLAY: the user's choice, or the automatic one.
enum class DisplaySetting { automatic, window, terminal, kitty, sixel, cells };

struct DisplaySettingRead {
  DisplaySetting setting = DisplaySetting::automatic;
  // A value that names nothing: the automatic choice, and a line to say so.
  bool unknown = false;
};
// Unset (nullptr) or empty: the automatic choice.
DisplaySettingRead read_display_setting(const char* value);

enum class DisplayKind { window, kitty, sixel, cells, none };

// What the terminal said in the one query round; nothing when it was not asked.
struct TerminalAnswers {
  bool kitty_graphics = false;
  // Its primary device attributes list 4.
  bool sixel = false;
  // It answered the device attributes at all.
  bool answered = true;
};

struct DisplayFacts {
  DisplaySetting setting = DisplaySetting::automatic;
  bool window_opened = false;
  // A controlling terminal could be opened.
  bool terminal = false;
  // TERM, TMUX or STY say the terminal is tmux or screen, which pass no
  // kitty images on.
  bool multiplexer = false;
  // TERM says it cannot move its cursor, nor take any escape sequence: it
  // is asked nothing and shows no picture, which would come out as a stream
  // of characters (an editor's shell buffer, a log).
  bool dumb = false;
  std::optional<TerminalAnswers> answers;
};

// Whether a window is to be tried at all, before anything else.
bool tries_window(DisplaySetting setting);
// Whether the terminal is to be asked what it can show.
bool asks_terminal(DisplaySetting setting);
// Whether the query round is written to the terminal at all, once no window
// opened: for what it can show, or for its size in pixels where an image is
// chosen by hand; never to a dumb terminal unless chosen by hand.
bool sends_query(const DisplayFacts& facts);

DisplayKind choose_display(const DisplayFacts& facts);

// From TERM, TMUX and STY (nullptr: unset).
bool in_multiplexer(const char* term, const char* tmux, const char* sty);
bool dumb_terminal(const char* term);

std::string_view display_kind_name(DisplayKind kind);

// Why the terminal shows no picture, where the choice is none.
std::string no_terminal_display_reason(const DisplayFacts& facts);

}  // namespace gyro
