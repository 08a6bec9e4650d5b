/*
 * Plays a Script through one complete run of the program and collects what the run left behind.
 * The script's input, keys and failures are loaded into in-memory backends, run_program is called
 * once, and the results are copied into an Outcome. Some results come from those backends, others
 * from program-wide state such as the text screen and the surface, so two runs must not overlap.
 * The other functions prepare answers, a known engine state, hashes and test names.
 */
#include "harness.h"

#include <cctype>
#include <memory>

#include "engine/parameters.h"
#include "engine/program_state.h"
#include "services/graphics.h"
#include "services/picture_files.h"
#include "services/text_console.h"

namespace gyro::testing {

Outcome run(const Script& script) {
  // Large backends and surface copies: kept off the stack.
  auto memory = std::make_unique<MemoryBackends>();
  memory->display.can_open = script.display;
  memory->display.close_at_pump = script.close_window_at_pump;
  memory->terminal.is_available = script.terminal;
  memory->terminal.keys_at_poll = script.keys;
  // The answers take exactly one route: typed ones go to the terminal and leave standard input
  // empty, piped ones become standard input.
  if (script.typed) memory->terminal.type(script.answers);
  for (const u16 key : script.halt_keys) memory->terminal.typed.push_back(key);
  memory->streams.input = script.typed ? std::string{} : script.answers;
  memory->streams.input_terminal = script.typed;
  memory->streams.read_size = script.read_size;
  memory->streams.output_failure = script.output_failure;
  memory->streams.error_terminal = script.error_is_terminal;
  memory->clock.now_seconds = script.clock_seconds;
  for (const std::string& name : script.existing_files) memory->picture_files.files[name] = {};
  memory->picture_files.failure = script.save_failure;

  Outcome outcome;
  Backends backends = memory->backends(script.polls_per_look);
  backends.tempo = script.tempo;
  outcome.result = run_program(backends);
  outcome.out = memory->streams.output;
  outcome.err = memory->streams.error;
  outcome.screen = text_screen();
  outcome.surface = graphics_surface();
  outcome.polls = memory->terminal.polls;
  outcome.passes = passes_drawn();
  outcome.shown = memory->terminal.shown;
  outcome.presents = memory->display.presents;
  outcome.display_waits = memory->display.waits;
  outcome.display_closes = memory->display.closes;
  outcome.terminal_restores = memory->terminal.restores;
  outcome.saved = memory->picture_files.files;
  outcome.note = picture_note();
  // Removal goes by name, so a picture saved over an existing file is left out as well.
  for (const std::string& name : script.existing_files) outcome.saved.erase(name);
  return outcome;
}

std::string plain_answers(int detail, int max_arms, int min_arms, int minradius, int maxradius, int bkcolor) {
  return std::to_string(detail) + "\nn\n2\n2\n" + std::to_string(max_arms) + "\n" + std::to_string(min_arms) + "\n" +
         std::to_string(minradius) + "\n" + std::to_string(maxradius) + "\n" + std::to_string(bkcolor) + "\n";
}

std::uint64_t surface_hash(const Surface& surface) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const std::uint8_t c : surface.pixels()) hash = (hash ^ c) * 0x100000001b3ull;
  // Mixed in last, so equal pixels on different backgrounds still hash differently.
  return hash ^ static_cast<std::uint64_t>(surface.background());
}

std::string test_name(std::string description) {
  for (char& c : description) {
    // isalnum is undefined for negative values other than EOF, which a plain char can hold.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return description;
}

void start_on_the_reference_surface() {
  reset_program_state();
  graphics_surface().reset();
  picture.maxx = 639;
  picture.maxy = 479;
  picture.maxcolor = 15;
  // Half of 639 and of 479, rounded down.
  picture.x_origin = 319;
  picture.y_origin = 239;
}

}  // namespace gyro::testing
