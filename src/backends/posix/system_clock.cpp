// The system's clocks: calendar seconds and a steady millisecond count.
#include <chrono>
#include <ctime>

#include "backends/posix/system_clock.h"

namespace gyro {
namespace {

class SystemClock final : public Clock {
 public:
  std::int64_t seconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  std::int64_t milliseconds() override {
    using namespace std::chrono;
    return duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

}  // namespace

std::unique_ptr<Clock> make_system_clock() { return std::make_unique<SystemClock>(); }

}  // namespace gyro
