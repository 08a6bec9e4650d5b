#pragma once
// The program driver: seeds the generator, runs the dialogue, opens the
// surface, draws until Esc, holds the picture until a second Esc and writes
// the summary line.
#include <cstdint>
#include <string>

#include "services/backends.h"
#include "models/int16.h"

namespace gyro {

// The summary line could not be written whole (a full disk, a closed output,
// a pipe whose reader went away): said on standard error, then this status.
inline constexpr int summary_lost_status = 2;
inline constexpr const char* summary_lost_prefix = "gyroglyphicon: could not write the summary line: ";

// After the summary line, on standard error when it is a terminal: the
// passes the picture stopped at, and how the replay tool draws it again.
std::string count_line(std::uint64_t passes, const std::string& line);

// The summary line of the parameters and arm table as they stand, with its
// line end.
std::string summary_line();

// Seeds the generator with the low 16 bits of the clock's seconds.
void randomize();
// Opens the graphics surface, or writes the failure report and ends the
// program with status 1.
void setup();
// The whole program, top to bottom; returns its exit status.
int program_main();

struct RunResult {
  int status = 0;
  // The signal that ended the run, 0 when none did.
  int signal = 0;
};

// Runs the program once on these backends, from a clean state, and releases
// them afterwards (display closed, terminal restored) whatever the ending.
RunResult run_program(const Backends& backends);

// For an exit that a library forces in the middle of a run: Xlib ends the
// process when it finds its server gone inside a call. Writes the message
// that the display went away and, once drawing had begun, the summary line,
// and restores the terminal; does nothing outside a run.
void finish_forced_exit();
// For an ending signal that the run cannot act on itself (the window's
// libraries wait on a server that stopped answering): the summary line once
// drawing had begun, and the terminal restored; nothing outside a run.
void finish_ended_by_signal();

}  // namespace gyro
