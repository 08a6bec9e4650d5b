// The system's clocks: calendar seconds, a steady millisecond count and a
// sleep.
#include <time.h>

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
  // One nanosleep, not resumed after a signal: the look that called it
  // then sees the signal at once.
  void sleep_ms(int ms) override {
    if (ms <= 0) return;
    const timespec span{ms / 1000, static_cast<long>(ms % 1000) * 1'000'000L};
    nanosleep(&span, nullptr);
  }
};

}  // namespace

std::unique_ptr<Clock> make_system_clock() { return std::make_unique<SystemClock>(); }

}  // namespace gyro
