#pragma once
// What the drawing benchmarks measure against: the chains they draw (ten
// arms at detail 2 unless told otherwise), two bare limits, and a reporter
// that prints the median ratio of alternating runs, since this machine
// drifts by several per cent over seconds. The trigonometric limit is a loop
// doing only the same cosine, sine, truncations and pixel store for the
// same arms; the table limit is the least loop that turns the arms' offset
// tables into the same points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/arm_table.h"
#include "engine/draw.h"
#include "engine/parameters.h"
#include "engine/program_state.h"
#include "services/graphics.h"
#include "services/installed_backends.h"
#include "backends/memory/test_doubles.h"
#include "services/run_time.h"

namespace gyro::bench {

inline constexpr int arm_count = 10;
inline constexpr i16 chain_detail = 2;
inline constexpr int passes_per_iteration = 1024;

// A chain of arms with divisors from 2 to 40, centre (319, 239), on the
// installed backends.
inline void set_up_chain(int arms_in_chain = arm_count, i16 detail = chain_detail) {
  reset_program_state();
  graphics_surface().reset();
  picture.ch = 'n';
  picture.detail = detail;
  picture.xnum = 2;
  picture.ynum = 2;
  picture.num_arms = static_cast<i16>(arms_in_chain);
  picture.minradius = 40;
  picture.maxradius = 2;
  derive_from_surface();
  gyro::srand(4242);
  initialize_arrays();
}

// A line of the drawing benchmarks' table: arms, detail, mode and offset,
// and the radius divisors (when none are given, set_up_chain's).
struct Line {
  int arms;
  i16 detail;
  char ch = 'n';
  i16 offset = 0;
  std::vector<i16> divisors = {};
  std::string name() const {
    std::string text = std::to_string(arms) + "x" + std::to_string(detail) + ch;
    if (ch == 'y') text += std::to_string(offset);
    for (const i16 divisor : divisors) text += "," + std::to_string(divisor);
    return text;
  }
};

// The line on the installed backends, centre (319, 239).
inline void set_up_line(const Line& line) {
  set_up_chain(line.arms, line.detail);
  picture.ch = line.ch;
  picture.offset = line.offset;
  for (std::size_t k = 0; k < line.divisors.size(); ++k) set_up_arm(static_cast<int>(k), line.divisors[k]);
}

// The bytes that offset tables take for the chain in the arm table.
inline std::size_t table_bytes_of_the_chain() {
  std::size_t steps = 0;
  for (int k = 0; k < picture.num_arms; ++k) steps += as_unsigned(arms.count[static_cast<unsigned>(k)]);
  return steps * sizeof(ArmOffset);
}

// The trigonometric limit for the chain that set_up_chain() left in the arm
// table: its state in locals and a pixel store to a buffer of its own, as
// lean as such a loop gets.
inline void BM_BareLimit(benchmark::State& state) {
  const int count = picture.num_arms;
  std::array<int, max_arm_count> period{}, radius{}, step{}, x{}, y{};
  std::array<double, max_arm_count> degrees_per_step{};
  for (int k = 0; k < count; ++k) {
    period[k] = arms.count[k];
    radius[k] = arms.radius[k];
    degrees_per_step[k] = 360.0 / period[k];
  }
  static std::array<std::uint8_t, 640 * 480> pixels{};
  int k = 0;
  for (auto _ : state) {
    for (int p = 0; p < passes_per_iteration; ++p) {
      const double theta = degrees_per_step[k] * (step[k] + 1) * 3.14159 / 180.0;
      const int px = k == 0 ? 319 : x[k - 1];
      const int py = k == 0 ? 239 : y[k - 1];
      x[k] = px + static_cast<int>(radius[k] * std::cos(theta));
      y[k] = py - static_cast<int>(radius[k] * std::sin(theta));
      if (static_cast<unsigned>(x[k]) < 640 && static_cast<unsigned>(y[k]) < 480) {
        pixels[static_cast<unsigned>(y[k] * 640 + x[k])] = static_cast<std::uint8_t>(k + 1);
      }
      if (++step[k] == period[k]) step[k] = 0;
      if (++k == count) k = 0;
    }
  }
  benchmark::DoNotOptimize(pixels.data());
  state.SetItemsProcessed(state.iterations() * passes_per_iteration);
}

// The table limit for the same chain: per pass the arm and its step
// advance, one read of the arm's table (filled beforehand, from the same
// expression as the drawing's), the add to the pivot and one byte stored;
// none of the guards or mode rules. The pivot is the end point of the pass
// before, or the centre for arm 0, kept in registers.
inline void BM_TableLimit(benchmark::State& state) {
  const int count = picture.num_arms;
  struct Arm {
    const ArmOffset* table;
    int period;
    int step;
  };
  std::array<Arm, max_arm_count> chain{};
  std::vector<ArmOffset> entries(table_bytes_of_the_chain() / sizeof(ArmOffset));
  std::size_t next = 0;
  for (int k = 0; k < count; ++k) {
    const unsigned period = as_unsigned(arms.count[k]);
    for (unsigned s = 0; s < period; ++s) entries[next + s] = arm_offset(arms.radius[k], arms.count[k], as_signed(static_cast<u16>(s)));
    chain[k] = {entries.data() + next, static_cast<int>(period), 0};
    next += period;
  }
  static std::array<std::uint8_t, 640 * 480> pixels{};
  int k = 0;
  int px = 319;
  int py = 239;
  for (auto _ : state) {
    for (int p = 0; p < passes_per_iteration; ++p) {
      Arm& arm = chain[k];
      const ArmOffset offset = arm.table[arm.step];
      const int x = px + offset.dx;
      const int y = py - offset.dy;
      if (static_cast<unsigned>(x) < 640 && static_cast<unsigned>(y) < 480) {
        pixels[static_cast<unsigned>(y * 640 + x)] = static_cast<std::uint8_t>(k + 1);
      }
      if (++arm.step == arm.period) arm.step = 0;
      if (++k == count) {
        k = 0;
        px = 319;
        py = 239;
      } else {
        px = x;
        py = y;
      }
    }
  }
  benchmark::DoNotOptimize(pixels.data());
  state.SetItemsProcessed(state.iterations() * passes_per_iteration);
}

// The limits on their own in-memory backends, for the arms of the chain.
inline void BM_BareLimitOfTheChain(benchmark::State& state) {
  MemoryBackends memory;
  install_backends(memory.backends(polls_per_look_in_real_use));
  set_up_chain();
  BM_BareLimit(state);
  release_backends();
}
inline void BM_TableLimitOfTheChain(benchmark::State& state) {
  MemoryBackends memory;
  install_backends(memory.backends(polls_per_look_in_real_use));
  set_up_chain();
  BM_TableLimit(state);
  release_backends();
}

// Prints each benchmark's median rate and the median ratio of `measured` to
// `limit` over the alternating rounds.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter(std::string measured, std::string limit) : measured_(std::move(measured)), limit_(std::move(limit)) {}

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
    const auto measured = rates_.find(measured_);
    const auto limit = rates_.find(limit_);
    if (measured == rates_.end() || limit == rates_.end()) return;
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(measured->second.size(), limit->second.size()); ++i) {
      ratios.push_back(measured->second[i] / limit->second[i]);
    }
    std::printf("%s / %s: median ratio %.3f\n", measured_.c_str(), limit_.c_str(), median(ratios));
  }

 private:
  static double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
  std::string measured_;
  std::string limit_;
  std::map<std::string, std::vector<double>> rates_;
};

// Registers the two benchmarks alternately, rounds times each.
template <typename Measured, typename Limit>
void register_alternating(const std::string& measured_name, Measured measured, Limit limit, int rounds) {
  for (int r = 0; r < rounds; ++r) {
    benchmark::RegisterBenchmark((measured_name + "/" + std::to_string(r)).c_str(), measured)->MinTime(0.5);
    benchmark::RegisterBenchmark(("BM_BareLimit/" + std::to_string(r)).c_str(), limit)->MinTime(0.5);
  }
}

}  // namespace gyro::bench
