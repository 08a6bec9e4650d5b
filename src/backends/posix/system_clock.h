#pragma once
// The system's clocks: the calendar's seconds and a steady millisecond count.
#include <memory>

#include "services/backends.h"

namespace gyro {

std::unique_ptr<Clock> make_system_clock();

}  // namespace gyro
