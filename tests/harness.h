#pragma once
// Runs the whole program on the in-memory backends with scripted answers and
// keys, and keeps what it left: status, standard output and error, the text
// screen and the surface.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "control/driver.h"
#include "models/keys/keyboard_buffer.h"
#include "services/keys.h"
#include "backends/memory/test_doubles.h"
#include "models/surface.h"
#include "models/text/text_screen.h"

namespace gyro::testing {

struct Script {
  // Standard input: piped, or typed at the terminal (echoed) when typed.
  std::string answers;
  bool typed = false;
  // Keys that reach the keyboard buffer at the n-th poll; during drawing the
  // n-th poll is the n-th pass.
  std::map<unsigned, std::vector<u16>> keys;
  // Keys typed for the failure report's wait.
  std::vector<u16> halt_keys;
  bool display = true;
  bool terminal = true;
  unsigned close_window_at_pump = 0;
  std::int64_t clock_seconds = 0;
  std::size_t read_size = 4096;
  // Every write to standard output fails so, when set.
  std::optional<WriteFailure> output_failure;
  // Polls between two looks: with more than 1, `keys` are due at the n-th
  // look, not the n-th poll.
  unsigned polls_per_look = 1;
  // The tempo the drawing starts at.
  Tempo tempo;
  // Standard error is a terminal (the count line is written there).
  bool error_is_terminal = false;
  // Files of these names are there already when a picture is saved.
  std::vector<std::string> existing_files;
  // When set, saving a picture fails so.
  std::optional<std::string> save_failure;

  static Script piped(std::string answers) {
    Script script;
    script.answers = std::move(answers);
    return script;
  }
  static Script typed_in(std::string answers) {
    Script script = piped(std::move(answers));
    script.typed = true;
    return script;
  }

  // Esc at pass n ends the drawing, and Esc at the next poll the final wait.
  Script& escape_after(unsigned passes) {
    keys[passes].push_back(ESC);
    keys[passes + 1].push_back(ESC);
    return *this;
  }
};

struct Outcome {
  RunResult result;
  std::string out;
  std::string err;
  TextScreen screen;
  Surface surface;
  unsigned polls = 0;
  // As the key polls counted them (keys.h).
  PassCount passes;
  std::vector<std::string> shown;
  unsigned presents = 0;
  // Waits for the window's events: the look's idle sleeps.
  unsigned display_waits = 0;
  unsigned display_closes = 0;
  unsigned terminal_restores = 0;
  // What s in the still picture did last, as the title says it.
  std::string note;
  // The pictures saved, by name (the existing files left out).
  std::map<std::string, MemoryPictureFiles::Saved> saved;
};

Outcome run(const Script& script);

// "3 n 2 2 ..." style answers for a plain run with fixed arms.
std::string plain_answers(int detail, int max_arms, int min_arms, int minradius, int maxradius, int bkcolor);

// The engine's state reset and the surface cleared, as on the reference
// surface after start-up: 640 x 480, colours 0 to 15, the centre (319, 239)
// that the origin divisors 2 and 2 give.
void start_on_the_reference_surface();

// A case's description as a test name: every character that may not stand
// in one becomes '_'.
std::string test_name(std::string description);

// FNV-1a over the colour numbers, for comparing whole pictures.
std::uint64_t surface_hash(const Surface& surface);

}  // namespace gyro::testing
