// The stepping loop drawing into the real window, presented about 60 times a
// second from the key poll, against the same loop drawing in memory only, in
// alternating rounds of the same run. Also reports how often the window was
// presented, what a present costs the drawing thread, how far apart its
// events were pumped while drawing (Esc is seen at the next pump), and what
// the still picture costs.
// Needs a display (run it under Xvfb); without one it says so and stops.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "bare_limit.h"
#include "engine/draw.h"
#include "services/keys.h"
#include "backends/memory/test_doubles.h"
#include "backends/posix/system_clock.h"
#include "backends/sdl/sdl_display.h"

namespace {

using namespace gyro;
using SteadyClock = std::chrono::steady_clock;

// Passes everything to the real display, noting when presents and pumps happen.
class TimedDisplay final : public Display {
 public:
  explicit TimedDisplay(std::unique_ptr<Display> real) : real_(std::move(real)) {}
  std::optional<std::string> open() override { return real_->open(); }
  void present(const Surface& surface) override {
    ++presents;
    const auto start = SteadyClock::now();
    real_->present(surface);
    presenting += SteadyClock::now() - start;
  }
  void pump_events(Keyboard& keyboard) override {
    const auto now = SteadyClock::now();
    if (pumps++ > 0) longest_gap = std::max(longest_gap, now - last_pump);
    last_pump = now;
    real_->pump_events(keyboard);
  }
  void wait_events(Keyboard& keyboard, int timeout_ms) override { real_->wait_events(keyboard, timeout_ms); }
  void close() override { real_->close(); }

  void reset_counts() {
    presents = pumps = 0;
    longest_gap = presenting = {};
  }
  unsigned presents = 0;
  unsigned pumps = 0;
  SteadyClock::duration longest_gap{};
  SteadyClock::duration presenting{};
  SteadyClock::time_point last_pump{};

 private:
  std::unique_ptr<Display> real_;
};


std::unique_ptr<TimedDisplay> display;
std::unique_ptr<Clock> system_clock;
MemoryBackends memory;

// The real clock and pacing, shown in the window or in memory only.
Backends real_use_backends(Display* shown_on) {
  Backends backends = memory.backends(polls_per_look_in_real_use);
  backends.display = shown_on;
  backends.clock = system_clock.get();
  backends.frame_ms = 16;
  backends.idle_ms = 10;
  return backends;
}

bool open_window() {
  WindowLinks links;
  links.passes = passes_drawn;
  display = std::make_unique<TimedDisplay>(make_sdl_display(links));
  system_clock = make_system_clock();
  memory.terminal.is_available = false;
  install_backends(real_use_backends(display.get()));
  i16 driver = 0, mode = 0;
  initgraph(&driver, &mode, " ");
  return graphresult() == 0;
}

// The window stays open meanwhile, unshown.
void BM_MemoryDraw(benchmark::State& state) {
  install_backends(real_use_backends(&memory.display));
  bench::set_up_chain();
  for (auto _ : state) draw_passes(bench::passes_per_iteration);
  state.SetItemsProcessed(state.iterations() * bench::passes_per_iteration);
}

void BM_WindowDraw(benchmark::State& state) {
  install_backends(real_use_backends(display.get()));
  bench::set_up_chain();
  display->reset_counts();
  const auto start = SteadyClock::now();
  for (auto _ : state) draw_passes(bench::passes_per_iteration);
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
  state.SetItemsProcessed(state.iterations() * bench::passes_per_iteration);
  state.counters["presents_per_s"] = display->presents / seconds;
  state.counters["ms_per_present"] =
      std::chrono::duration<double, std::milli>(display->presenting).count() / std::max(1u, display->presents);
  state.counters["longest_pump_gap_ms"] = std::chrono::duration<double, std::milli>(display->longest_gap).count();
}

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The final wait: polls with nothing drawn. Once settled, the still picture
// sleeps until an event comes, so a poll may never return: a second thread
// measures three seconds of it and ends the process.
[[noreturn]] void report_still_picture_cost() {
  const double cpu_before = cpu_seconds();
  const auto start = SteadyClock::now();
  std::thread([cpu_before, start] {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
    std::printf("still picture: %.2f %% of a core\n", 100.0 * (cpu_seconds() - cpu_before) / wall);
    std::fflush(stdout);
    std::_Exit(0);
  }).detach();
  for (;;) KeyEvent();
}

}  // namespace

int main(int argc, char** argv) {
  if (!open_window()) {
    std::printf("window_bench: no display could be opened; run it under Xvfb\n");
    return 0;
  }
  for (int r = 0; r < 7; ++r) {
    benchmark::RegisterBenchmark(("BM_WindowDraw/" + std::to_string(r)).c_str(), BM_WindowDraw)->MinTime(1.0);
    benchmark::RegisterBenchmark(("BM_MemoryDraw/" + std::to_string(r)).c_str(), BM_MemoryDraw)->MinTime(1.0);
  }
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("BM_WindowDraw", "BM_MemoryDraw");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  install_backends(real_use_backends(display.get()));
  report_still_picture_cost();
}
