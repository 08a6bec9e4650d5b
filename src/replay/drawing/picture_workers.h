#pragma once
// The passes of one picture on several threads, each drawing a range of them
// from its own start (engine/picture_ranges.h), merged in their order: a
// single line drawn on every core.
#include <memory>

#include "replay/drawing/render.h"

namespace gyro::replay {

// Workers for the picture that set_up_picture() set up; none for fewer
// than two, and the drawing then stays one pass after another.
std::unique_ptr<PassWorkers> thread_workers(unsigned count);

}  // namespace gyro::replay
