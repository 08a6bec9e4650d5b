#pragma once
// A chain's state after any number of passes, from counter arithmetic
// alone: the visit counter's orbit gives each pass's arm and so each arm's
// moves; each arm's step counter, its orbit; and each end point comes from
// the step of the arm's last move about where the arm before it stood then.
// So ranges of one picture's passes can start apart, each from its own
// state.
#include <cstdint>

#include "engine/arm_table.h"
#include "engine/parameters.h"

namespace gyro {

// The arm table as `passes` passes from `start` leave it: the visit
// counter, and each arm's step counter, step drawn last and end point.
// Everything else as in `start`.
ArmTable chain_after(const PictureParameters& parameters, const ArmTable& start, std::uint64_t passes);

}  // namespace gyro
