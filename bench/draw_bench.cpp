// Passes per second of the stepping loop on the in-memory surface, against
// both bare limits, in the same run: for 1, 10 and 40 arms at details 1, 2,
// 10 and 100, with alternating rounds for ten arms at detail 2. And the
// passes of a picture whose steps are all first visits, against the
// trigonometric limit of the same chain.
#include <cinttypes>

#include "bare_limit.h"
#include "engine/draw.h"
#include "backends/memory/test_doubles.h"

namespace {

using namespace gyro;

struct Chain {
  int arms;
  i16 detail;
  std::string name() const { return std::to_string(arms) + "x" + std::to_string(detail); }
};

constexpr Chain target{bench::arm_count, bench::chain_detail};
constexpr int target_rounds = 7;
constexpr int other_rounds = 3;
constexpr Chain others[] = {{1, 1}, {1, 2}, {1, 10}, {1, 100}, {10, 1},  {10, 10},
                            {10, 100}, {40, 1}, {40, 2}, {40, 10}, {40, 100}};

// Runs a benchmark body on in-memory backends, for this chain.
template <typename Body>
void on_chain(benchmark::State& state, Chain chain, Body body) {
  MemoryBackends memory;
  Backends backends = memory.backends(polls_per_look_in_real_use);
  backends.frame_ms = 16;
  install_backends(backends);
  bench::set_up_chain(chain.arms, chain.detail);
  body(state);
  state.counters["table_bytes"] = static_cast<double>(bench::table_bytes_of_the_chain());
  release_backends();
}

void BM_Draw(benchmark::State& state) {
  for (auto _ : state) draw_passes(bench::passes_per_iteration);
  benchmark::DoNotOptimize(graphics_surface().pixels().data());
  state.SetItemsProcessed(state.iterations() * bench::passes_per_iteration);
}

// A picture seen only from its start: forty arms at detail 200 (periods of
// 3000 to 63800 steps, the larger ones wrapped), 65536 passes from set-up
// with the tables forgotten, so that every step drawn is a first visit.
constexpr Chain first_visit_chain{40, 200};
constexpr unsigned first_visit_passes = 1u << 16;

void BM_FirstVisits(benchmark::State& state) {
  for (auto _ : state) {
    bench::set_up_chain(first_visit_chain.arms, first_visit_chain.detail);
    forget_offset_tables();
    draw_passes(first_visit_passes);
  }
  benchmark::DoNotOptimize(graphics_surface().pixels().data());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * first_visit_passes));
}

// The set-up alone that BM_FirstVisits repeats, counted in the same passes,
// so that the passes' own rate can be told from it.
void BM_SetUpOfFirstVisits(benchmark::State& state) {
  for (auto _ : state) {
    bench::set_up_chain(first_visit_chain.arms, first_visit_chain.detail);
    forget_offset_tables();
    draw_passes(0);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * first_visit_passes));
}

// Collects the median rate of every kind of benchmark on every chain and
// prints them as one table, with the ratios of the alternating rounds.
class GridReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const auto rate = run.counters.find("items_per_second");
      if (rate == run.counters.end()) continue;
      // kind/chain/round
      const std::string name = run.benchmark_name();
      const std::size_t first = name.find('/');
      const std::size_t second = name.find('/', first + 1);
      const std::string kind = name.substr(0, first);
      const std::string chain = name.substr(first + 1, second - first - 1);
      rates_[chain][kind].push_back(rate->second.value);
      const auto bytes = run.counters.find("table_bytes");
      if (bytes != run.counters.end()) table_bytes_[chain] = bytes->second.value;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-8s %12s %12s %12s %10s %10s %12s\n", "arms x d", "draw M/s", "trig lim", "table lim",
                "/ trig", "/ table", "table KiB");
    for (auto& [chain, kinds] : rates_) {
      if (!kinds.contains("BM_Draw")) continue;
      const double draw = median(kinds["BM_Draw"]);
      const double trig = median(kinds["BM_BareLimit"]);
      const double table = median(kinds["BM_TableLimit"]);
      std::printf("%-8s %12.1f %12.1f %12.1f %10.2f %10.3f %12.1f\n", chain.c_str(), draw / 1e6, trig / 1e6,
                  table / 1e6, draw / trig, draw / table, table_bytes_[chain] / 1024.0);
    }
    auto& at_target = rates_[target.name()];
    std::printf("%s, median of the rounds' ratios: draw / trigonometric limit %.2f (target 8), "
                "draw / table limit %.3f (target 0.7)\n",
                target.name().c_str(), median_ratio(at_target["BM_Draw"], at_target["BM_BareLimit"]),
                median_ratio(at_target["BM_Draw"], at_target["BM_TableLimit"]));
    auto& first = rates_[first_visit_chain.name()];
    if (first.contains("BM_FirstVisits")) {
      std::printf("%s first visits: %.1f M passes/s, %.3f of the trigonometric limit; tables %.1f KiB\n",
                  first_visit_chain.name().c_str(), median(first["BM_FirstVisits"]) / 1e6,
                  median_ratio(first["BM_FirstVisits"], first["BM_BareLimit"]),
                  table_bytes_[first_visit_chain.name()] / 1024.0);
      // Rates of the same passes: the seconds a pass adds up.
      const double passes_alone = 1.0 / (1.0 / median(first["BM_FirstVisits"]) - 1.0 / median(first["BM_SetUp"]));
      std::printf("%s first visits without the set-up: %.1f M passes/s, %.3f of the trigonometric limit\n",
                  first_visit_chain.name().c_str(), passes_alone / 1e6, passes_alone / median(first["BM_BareLimit"]));
    }
    std::printf("tables of the largest chain (40 arms of 65535 steps): %.2f MiB\n",
                static_cast<double>(offset_table_capacity_bytes()) / (1024.0 * 1024.0));
  }

 private:
  static double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
  static double median_ratio(const std::vector<double>& measured, const std::vector<double>& limit) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(measured.size(), limit.size()); ++i) ratios.push_back(measured[i] / limit[i]);
    return median(ratios);
  }
  std::map<std::string, std::map<std::string, std::vector<double>>> rates_;
  std::map<std::string, double> table_bytes_;
};

// The three loops on one chain, alternately, rounds times each.
void register_chain(Chain chain, int rounds, double min_time) {
  const std::pair<const char*, void (*)(benchmark::State&)> kinds[] = {
      {"BM_Draw", BM_Draw}, {"BM_TableLimit", bench::BM_TableLimit}, {"BM_BareLimit", bench::BM_BareLimit}};
  for (int r = 0; r < rounds; ++r) {
    for (const auto& [kind, body] : kinds) {
      const std::string name = std::string(kind) + "/" + chain.name() + "/" + std::to_string(r);
      benchmark::RegisterBenchmark(name.c_str(), [chain, body = body](benchmark::State& state) {
        on_chain(state, chain, body);
      })->MinTime(min_time);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_chain(target, target_rounds, 0.5);
  for (const Chain& chain : others) register_chain(chain, other_rounds, 0.2);
  for (int r = 0; r < other_rounds; ++r) {
    const std::string suffix = "/" + first_visit_chain.name() + "/" + std::to_string(r);
    benchmark::RegisterBenchmark(("BM_FirstVisits" + suffix).c_str(), [](benchmark::State& state) {
      on_chain(state, first_visit_chain, BM_FirstVisits);
    })->MinTime(0.2);
    benchmark::RegisterBenchmark(("BM_BareLimit" + suffix).c_str(), [](benchmark::State& state) {
      on_chain(state, first_visit_chain, bench::BM_BareLimit);
    })->MinTime(0.2);
    benchmark::RegisterBenchmark(("BM_SetUp" + suffix).c_str(), [](benchmark::State& state) {
      on_chain(state, first_visit_chain, BM_SetUpOfFirstVisits);
    })->MinTime(0.2);
  }
  benchmark::Initialize(&argc, argv);
  GridReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
