#pragma once
// The run-time services, under the names the program calls them by. Inside
// namespace gyro they stand in for the C library's rand, srand, time and
// exit on purpose: the program's code reaches the machine only through the
// platform's services.
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "models/int16.h"

namespace gyro {

// exit() ends the run by unwinding to run_program, which reports the status;
// signal is set when a signal ended the run.
struct ProgramExit {
  int status;
  int signal = 0;
};

std::int64_t time(std::nullptr_t);
void srand(u16 seed);
i16 rand();
using std::cos;
using std::sin;
// Flushes standard output and ends the program with status.
[[noreturn]] void exit(int status);
// Ends the run, as the shell would report it (128 + the signal's number),
// once a signal has asked it to end; returns otherwise.
void end_run_if_signalled();

// The generator's algorithm on its own, for tests.
class RandomGenerator {
 public:
  explicit RandomGenerator(std::uint32_t seed = 1) : seed_(seed) {}
  i16 next() {
    seed_ = seed_ * 22695477u + 1u;
    return static_cast<i16>((seed_ >> 16) & 0x7FFFu);
  }

 private:
  std::uint32_t seed_;
};

}  // namespace gyro
