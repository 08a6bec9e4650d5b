/*
 * Holds the one random generator that srand replaces and rand steps, and ends a run by throwing
 * ProgramExit, which unwinds the stack.
 */
#include "services/run_time.h"

#include "services/installed_backends.h"
#include "services/service_state.h"
#include "services/signals.h"

namespace gyro {
namespace {
RandomGenerator generator;
}  // namespace

void service_state::reset_run_time() { generator = RandomGenerator{}; }

std::int64_t time(std::nullptr_t) { return installed_backends().clock->seconds(); }
void srand(u16 seed) { generator = RandomGenerator{seed}; }
i16 rand() { return generator.next(); }

void exit(int status) {
  installed_backends().streams->flush();
  throw ProgramExit{status};
}

// An interrupt, signal 2, ends the run with status 130.
void end_run_if_signalled() {
  if (const int s = pending_signal()) throw ProgramExit{exit_status_of_signal(s), s};
}

}  // namespace gyro
