#pragma once
// A short plain run with its picture in the pseudo-terminal, in each of the
// three ways a terminal shows it, as the tests of its endings start it.
#include <cstdlib>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "program_in_pty.h"
#include "screen_model.h"

namespace gyro::pty {

struct PictureKind {
  const char* name;  // as GYROGLYPHICON_DISPLAY has it
  // Bytes that only the picture sends: a cell's half block, a sixel image's
  // start, a kitty image's first command.
  std::string_view mark;
  // TERM as a terminal that shows it in that way sets it.
  const char* term;
};

inline constexpr PictureKind cells{"cells", "\xe2\x96\x80", "tmux-256color"};
inline constexpr PictureKind sixel{"sixel", "\x1bP", "xterm"};
// Its description has no colour erase: clearing the text view takes a
// write of every cell.
inline constexpr PictureKind kitty{"kitty", "\x1b_Ga=T", "xterm-kitty"};

inline void PrintTo(const PictureKind& kind, std::ostream* out) { *out << kind.name; }

// The program under test: the build's, or another (an older build, to show
// a test failing on it) named by GYRO_PROGRAM_UNDER_TEST.
inline std::string program_under_test() {
  const char* other = std::getenv("GYRO_PROGRAM_UNDER_TEST");
  return other != nullptr && *other != '\0' ? other : GYRO_PROGRAM;
}

// Three arms on black, no offset, the centre in the middle.
inline constexpr std::string_view plain_answers = "3\nn\n\n\n3\n3\n40\n2\n0\n";

inline bool is_plain_summary(const std::string& output) {
  return std::regex_match(output, std::regex("3 n 2 2 3 [0-9]+ [0-9]+ [0-9]+ 0\n"));
}

inline Launch picture_launch(const PictureKind& kind, TerminalSize size) {
  Launch launch;
  launch.program = program_under_test();
  launch.environment = {std::string{"GYROGLYPHICON_DISPLAY="} + kind.name, std::string{"TERM="} + kind.term};
  launch.answers = std::string{plain_answers};
  launch.size = size;
  return launch;
}

inline bool picture_begun(const ProgramInPty& program, const PictureKind& kind, std::chrono::milliseconds limit) {
  return program.wait_for_screen([&](const std::string& bytes) { return bytes.find(kind.mark) != std::string::npos; },
                                 limit);
}

// After the end: the modes as they were found, and the screen back in its
// ground state, no kitty image left half sent, off the alternate screen,
// the cursor shown and nothing of the picture on the shell's screen.
inline void expect_terminal_as_found(ProgramInPty& program) {
  EXPECT_TRUE(same_modes(program.modes_before(), program.modes_now()));
  ScreenModel screen;
  screen.feed(program.screen_after_end());
  EXPECT_TRUE(screen.in_ground_state());
  EXPECT_FALSE(screen.kitty_upload_open());
  EXPECT_FALSE(screen.alternate_screen());
  EXPECT_TRUE(screen.cursor_shown());
  EXPECT_FALSE(screen.drew_on_shell_screen());
}

}  // namespace gyro::pty
