// Every angle the arms can take, through glibc's sine and cosine (the native
// build's) and through musl's (the web page's, built natively here from
// emscripten's copy): how many values differ, and whether any difference
// moves a pixel for any radius an arm can have.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <thread>
#include <vector>

extern "C" double musl_sin(double);
extern "C" double musl_cos(double);

namespace {

std::int16_t wrap16(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

// As the engine truncates radius * cos(theta) to a pixel offset.
std::int16_t offset(double radius, double value) { return wrap16(static_cast<std::int32_t>(radius * value)); }

// An arm's radius is maxx / divisor for any 16-bit divisor but 0.
std::vector<double> every_radius() {
  std::set<int> radii;
  for (int divisor = -32768; divisor <= 32767; ++divisor) {
    if (divisor != 0 && 639 / divisor != 0) radii.insert(639 / divisor);
  }
  return {radii.begin(), radii.end()};
}

}  // namespace

int main() {
  const std::vector<double> radii = every_radius();
  std::atomic<std::uint64_t> differing{0};
  std::atomic<std::uint64_t> moved{0};
  std::atomic<int> next_period{-32768};
  const auto work = [&] {
    for (int period; (period = next_period.fetch_add(1)) <= 32767;) {
      if (period == 0) continue;
      // The engine's own arithmetic: degrees per step, times the step, in radians.
      const double degrees_per_step = 360.0 / period;
      std::uint64_t differing_here = 0;
      for (int step = -32768; step <= 32767; ++step) {
        const double angle = degrees_per_step * step;
        const double theta = angle * 3.14159 / 180.0;
        const double c1 = std::cos(theta), s1 = std::sin(theta);
        const double c2 = musl_cos(theta), s2 = musl_sin(theta);
        if (c1 == c2 && s1 == s2) continue;
        ++differing_here;
        for (const double r : radii) {
          if (offset(r, c1) != offset(r, c2) || offset(r, s1) != offset(r, s2)) {
            if (moved.fetch_add(1) < 10) std::printf("moves a pixel: period %d, step %d, radius %g\n", period, step, r);
          }
        }
      }
      differing += differing_here;
    }
  };
  std::vector<std::thread> threads;
  for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency() / 2); ++i) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
  std::printf("%llu of %llu angles give another sine or cosine; %llu differences move a pixel (%zu radii)\n",
              static_cast<unsigned long long>(differing.load()), 65535ull * 65536ull,
              static_cast<unsigned long long>(moved.load()), radii.size());
  return moved.load() == 0 ? 0 : 1;
}
