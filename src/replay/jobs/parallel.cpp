/*
 * Draws the lines here, one by one, or passes them to workers when there are several of both.
 * OutcomesInOrder holds back outcomes that arrive early.
 */
#include "replay/jobs/parallel.h"

#include <algorithm>

#include "replay/jobs/worker_processes.h"

namespace gyro::replay {

int render_here(std::size_t count, const RenderLine& render, const TakeOutcome& take) {
  for (std::size_t i = 0; i < count; ++i) {
    LineOutcome outcome = render(i);
    take(i, outcome);
    // Checked after take, so the interrupted line's outcome is still handed on.
    if (outcome.result.signal != 0) return outcome.result.signal;
  }
  return 0;
}

int render_lines(std::size_t count, int workers, const RenderLine& render, const TakeOutcome& take) {
  if (workers <= 1 || count <= 1) return render_here(count, render, take);
  // Three lines with eight workers allowed start three.
  const auto started = static_cast<int>(std::min<std::size_t>(count, static_cast<std::size_t>(workers)));
  return render_in_workers(count, started, render, take);
}

void OutcomesInOrder::hand_on() {
  // With 1 due next, outcomes 2 and 3 wait; once 1 arrives, all three go.
  for (auto first = waiting_.begin(); first != waiting_.end() && first->first == next_; first = waiting_.begin()) {
    take_(first->first, first->second);
    waiting_.erase(first);
    ++next_;
  }
}

}  // namespace gyro::replay
