// The tempo on the real clock: at each paced level, the passes a second
// measured over a stretch of drawing (10 s unless GYRO_TEMPO_SECONDS says
// otherwise) and the processor time the process used meanwhile, every
// thread counted; unpaced beside them. In memory (the pacing's own cost),
// and in the real window when a display opens (its presents at 60 frames a
// second are most of what a slow tempo costs). Ten arms at detail 2.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bare_limit.h"
#include "backends/memory/test_doubles.h"
#include "backends/posix/system_clock.h"
#include "backends/sdl/sdl_display.h"
#include "engine/draw.h"
#include "services/keys.h"

namespace {

using namespace gyro;
using SteadyClock = std::chrono::steady_clock;

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double measured_seconds() {
  const char* text = std::getenv("GYRO_TEMPO_SECONDS");
  const double seconds = text != nullptr ? std::atof(text) : 10.0;
  return seconds > 0 ? seconds : 10.0;
}

std::unique_ptr<gyro::Clock> system_clock;
std::unique_ptr<Display> window;

struct Row {
  std::string where;
  Tempo tempo;
  double passes_per_second;
  double cpu_share;
  // Something stopped the drawing (a close or a key reached the window):
  // the rate is not the tempo's.
  bool stopped_early;
};
std::vector<Row> rows;

// Draws at the tempo for the measured stretch, in calls of about 10 ms of
// passes each, and notes the rate and the processor share.
void BM_Tempo(benchmark::State& state, Tempo tempo, Display* shown_on, const char* where) {
  MemoryBackends memory;
  memory.terminal.is_available = false;
  Backends backends = memory.backends(polls_per_look_in_real_use);
  backends.display = shown_on != nullptr ? shown_on : &memory.display;
  backends.clock = system_clock.get();
  backends.frame_ms = Backends{}.frame_ms;
  backends.idle_ms = Backends{}.idle_ms;
  backends.tempo = tempo;
  install_backends(backends);
  i16 driver = 0, mode = 0;
  initgraph(&driver, &mode, " ");
  bench::set_up_chain();
  const unsigned chunk = tempo.paced() ? std::max(1u, tempo.passes_per_second() / 100) : 1u << 20;
  const auto stretch = std::chrono::duration<double>(measured_seconds());
  std::uint64_t passes = 0;
  double wall = 0;
  double cpu = 0;
  bool stopped_early = false;
  for (auto _ : state) {
    const double cpu_before = cpu_seconds();
    const auto start = SteadyClock::now();
    while (SteadyClock::now() - start < stretch && !stopped_early) {
      stopped_early = !draw_passes(chunk);
      passes += chunk;
    }
    wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
    cpu = cpu_seconds() - cpu_before;
  }
  release_backends();
  const double rate = static_cast<double>(passes) / wall;
  state.counters["passes_per_s"] = rate;
  state.counters["of_tempo"] = tempo.paced() ? rate / tempo.passes_per_second() : 0.0;
  state.counters["cpu_percent"] = 100.0 * cpu / wall;
  if (stopped_early) state.SetLabel("stopped early: not the tempo's rate");
  rows.push_back({where, tempo, rate, cpu / wall, stopped_early});
}

void register_levels(Display* shown_on, const char* where) {
  std::vector<Tempo> tempos;
  for (const std::uint32_t level : Tempo::levels) tempos.push_back(Tempo::per_second(level));
  tempos.push_back(Tempo::unpaced());
  for (const Tempo tempo : tempos) {
    const std::string name = std::string{"BM_Tempo/"} + where + "/" + tempo_text(tempo);
    benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State& state) {
      BM_Tempo(state, tempo, shown_on, where);
    })->Iterations(1)->Unit(benchmark::kSecond);
  }
}

bool window_opens() {
  WindowLinks links;
  links.passes = passes_drawn;
  window = make_sdl_display(links);
  const std::optional<std::string> failure = window->open();
  if (failure) {
    std::printf("tempo_bench: no window (%s): in memory only\n", failure->c_str());
    window.reset();
    return false;
  }
  window->close();
  return true;
}

void print_table() {
  std::printf("\n%-8s %10s %16s %10s %8s\n", "where", "tempo", "passes/s", "of tempo", "CPU %");
  for (const Row& row : rows) {
    const double of_tempo = row.tempo.paced() ? row.passes_per_second / row.tempo.passes_per_second() : 0.0;
    std::printf("%-8s %10s %16.0f %10s %8.2f%s\n", row.where.c_str(), tempo_text(row.tempo).c_str(),
                row.passes_per_second, row.tempo.paced() ? std::to_string(of_tempo).substr(0, 6).c_str() : "-",
                100.0 * row.cpu_share, row.stopped_early ? "  (stopped early)" : "");
  }
}

}  // namespace

int main(int argc, char** argv) {
  system_clock = make_system_clock();
  register_levels(nullptr, "memory");
  if (window_opens()) register_levels(window.get(), "window");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  print_table();
}
