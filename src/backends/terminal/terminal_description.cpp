#include "backends/terminal/terminal_description.h"

#include <cstdlib>
#include <optional>

// As functions only, and last: term.h defines lower-case macros (columns,
// lines, tab...).
#define NCURSES_NOMACROS
#include <curses.h>
#include <term.h>

namespace gyro {
namespace {

// Through tputs, which turns the descriptions' padding marks ("$<2>") into
// what the terminal needs.
std::string* collected_sequence = nullptr;
int collect_character(int c) {
  collected_sequence->push_back(static_cast<char>(c));
  return c;
}

// Whether the database describes the type (nullptr: TERM's) and, if so,
// whether its cursor can be moved. Asked before newterm, which would fail on
// an unknown type but keep some of its memory.
std::optional<bool> described_with_cursor_addressing(const char* type, int fd) {
  int found = 0;
  if (setupterm(type, fd, &found) != OK) return std::nullopt;
  const char* move = tigetstr("cup");
  const bool addressing = move != nullptr && move != reinterpret_cast<char*>(-1);
  del_curterm(cur_term);
  return addressing;
}

// Most terminals today take xterm's sequences; the others after it are
// older and plainer, for a database that lacks it.
constexpr const char* fallback_types[] = {"xterm-256color", "vt100", "ansi"};

}  // namespace

std::string leave_view_sequence() {
  std::string sequence;
  collected_sequence = &sequence;
  for (const char* name : {"sgr0", "cnorm", "rmcup"}) {
    const char* capability = tigetstr(name);
    if (capability != nullptr && capability != reinterpret_cast<char*>(-1)) tputs(capability, 1, collect_character);
  }
  collected_sequence = nullptr;
  return sequence;
}

TerminalChoice choose_terminal_type(int fd) {
  const char* term = std::getenv("TERM");
  const bool term_set = term != nullptr && *term != '\0';
  if (term_set) {
    if (const std::optional<bool> addressing = described_with_cursor_addressing(nullptr, fd)) {
      return {"", !*addressing, ""};
    }
  }
  const std::string problem =
      term_set ? "the terminal type \"" + std::string{term} + "\" is unknown here" : std::string{"TERM is not set"};
  for (const char* type : fallback_types) {
    const std::optional<bool> addressing = described_with_cursor_addressing(type, fd);
    if (addressing && *addressing) return {type, false, "gyroglyphicon: " + problem + "; drawing as for " + type};
  }
  return {"", true, "gyroglyphicon: " + problem + "; writing the text screen as plain text"};
}

}  // namespace gyro
