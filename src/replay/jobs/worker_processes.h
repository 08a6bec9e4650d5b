#pragma once
// The worker processes that draw lines at once: forked, given line numbers
// and read back through pipes, waited for. A worker ends with its parent,
// and whatever temporary file a dead worker leaves its parent removes.
#include <cstddef>

#include "replay/jobs/parallel.h"

namespace gyro::replay {

// Renders lines 0 to count - 1 in up to `workers` processes (here, when none
// can be started) and hands each outcome to take, in index order. Returns
// the signal that ended it early, or 0.
int render_in_workers(std::size_t count, int workers, const RenderLine& render, const TakeOutcome& take);

}  // namespace gyro::replay
