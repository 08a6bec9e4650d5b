// Passes per second of the stepping loop on the in-memory surface, against
// the bare limit: a loop doing only the same cosine, sine, truncations and
// pixel store for the same arms. The two are registered alternately several
// times, since this machine drifts by several per cent over seconds, and the
// median ratio is printed at the end.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "control/driver.h"
#include "engine/arm_table.h"
#include "engine/draw.h"
#include "engine/parameters.h"
#include "platform/console.h"
#include "platform/graphics.h"
#include "platform/memory_backends.h"

namespace {

using namespace gyro;

constexpr int arm_count = 10;

// Ten arms with divisors from 2 to 40 at detail 2, centre (319, 239).
void set_up_chain(MemoryBackends& memory) {
  Backends backends = memory.backends(4096);
  backends.frame_ms = 16;
  install_backends(backends);
  reset_program_state();
  graphics_surface().reset();
  picture.maxx = 639;
  picture.maxy = 479;
  picture.maxcolor = 15;
  picture.x_origin = 319;
  picture.y_origin = 239;
  picture.ch = 'n';
  picture.detail = 2;
  picture.num_arms = arm_count;
  picture.minradius = 40;
  picture.maxradius = 2;
  gyro::srand(4242);
  initialize_arrays();
  arms.num = as_unsigned(picture.num_arms);
}

void BM_Draw(benchmark::State& state) {
  MemoryBackends memory;
  set_up_chain(memory);
  for (auto _ : state) {
    draw_passes(1024);
  }
  benchmark::DoNotOptimize(graphics_surface().pixels().data());
  state.SetItemsProcessed(state.iterations() * 1024);
  release_backends();
}

void BM_BareLimit(benchmark::State& state) {
  MemoryBackends memory;
  set_up_chain(memory);
  std::array<int, arm_count> period{}, radius{}, step{}, x{}, y{};
  std::array<double, arm_count> degrees_per_step{};
  for (int k = 0; k < arm_count; ++k) {
    period[k] = arms.count[k];
    radius[k] = arms.radius[k];
    degrees_per_step[k] = 360.0 / period[k];
  }
  static std::array<std::uint8_t, 640 * 480> pixels{};
  int k = 0;
  for (auto _ : state) {
    for (int p = 0; p < 1024; ++p) {
      const double theta = degrees_per_step[k] * (step[k] + 1) * 3.14159 / 180.0;
      const int px = k == 0 ? 319 : x[k - 1];
      const int py = k == 0 ? 239 : y[k - 1];
      x[k] = px + static_cast<int>(radius[k] * std::cos(theta));
      y[k] = py - static_cast<int>(radius[k] * std::sin(theta));
      if (static_cast<unsigned>(x[k]) < 640 && static_cast<unsigned>(y[k]) < 480) {
        pixels[static_cast<unsigned>(y[k] * 640 + x[k])] = static_cast<std::uint8_t>(k + 1);
      }
      if (++step[k] == period[k]) step[k] = 0;
      if (++k == arm_count) k = 0;
    }
  }
  benchmark::DoNotOptimize(pixels.data());
  state.SetItemsProcessed(state.iterations() * 1024);
  release_backends();
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto rate = run.counters.find("items_per_second");
      if (rate == run.counters.end()) continue;
      const std::string name = run.benchmark_name();
      rates_[name.substr(0, name.find('/'))].push_back(rate->second.value);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (auto& [name, values] : rates_) {
      std::printf("%-20s median %.2f M passes/s over %zu runs\n", name.c_str(), median(values) / 1e6, values.size());
    }
    const auto draw = rates_.find("BM_Draw");
    const auto bare = rates_.find(bare_name_);
    if (draw != rates_.end() && bare != rates_.end()) {
      std::vector<double> ratios;
      for (std::size_t i = 0; i < std::min(draw->second.size(), bare->second.size()); ++i) {
        ratios.push_back(draw->second[i] / bare->second[i]);
      }
      std::printf("draw / bare limit: median ratio %.3f\n", median(ratios));
    }
  }
  std::string bare_name_ = "BM_BareLimit";

 private:
  static double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
  std::map<std::string, std::vector<double>> rates_;
};

}  // namespace

int main(int argc, char** argv) {
  constexpr int rounds = 7;
  for (int r = 0; r < rounds; ++r) {
    benchmark::RegisterBenchmark(("BM_Draw/" + std::to_string(r)).c_str(), BM_Draw)->MinTime(0.5);
    benchmark::RegisterBenchmark(("BM_BareLimit/" + std::to_string(r)).c_str(), BM_BareLimit)->MinTime(0.5);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
