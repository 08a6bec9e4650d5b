// Passes per second of the stepping loop on the in-memory surface, against
// the table limit of the same line and the loop as it stood before
// (baseline/), in alternating rounds of the same run: for a table of lines
// of 1 to 40 arms, plain and offset, at details 1 to 100; for ten arms at
// detail 2 also against the trigonometric limit. And the passes of a
// picture whose steps are all first visits, against the trigonometric
// limit of the same chain. Before any of it, both loops must draw every
// line bit for bit alike.
//
// `draw_bench --instructions LINE PASSES new|baseline` only draws PASSES
// passes of line LINE (its number in the table) and ends: run it under
// `valgrind --tool=cachegrind` at two pass counts, and the difference of
// the instructions over the difference of the passes is a pass's count.
#include <cinttypes>
#include <cstdlib>
#include <cstring>

#include "bare_limit.h"
#include "baseline/draw_baseline.h"
#include "engine/draw.h"
#include "backends/memory/test_doubles.h"

namespace {

using namespace gyro;
using bench::Line;

const Line target{bench::arm_count, bench::chain_detail};
constexpr int target_rounds = 7;
constexpr int line_rounds = 3;
// 1, 2, 3, 5, 10 and 40 arms; plain and offset; details 1, 2, 10 and 100;
// and the lines of three arms that people type first, the manual's among
// them.
const std::vector<Line> lines = {
    {1, 1, 'n', 0, {2}},     {1, 100, 'y', 3},         {2, 2},          {2, 10, 'y', 1},
    {3, 3, 'n', 0, {40, 7, 12}}, {3, 3, 'y', 5, {40, 7, 12}}, {3, 10}, {5, 2},
    {5, 100, 'y', 7},        {10, 1},                  {10, 10, 'y', 3}, {10, 100},
    {40, 1},                 {40, 2, 'y', 2},          {40, 10},        {40, 100},
};

// Runs a benchmark body on in-memory backends, for this line.
template <typename Body>
void on_line(benchmark::State& state, const Line& line, Body body) {
  MemoryBackends memory;
  Backends backends = memory.backends(polls_per_look_in_real_use);
  backends.frame_ms = 16;
  install_backends(backends);
  bench::set_up_line(line);
  body(state);
  state.counters["table_bytes"] = static_cast<double>(bench::table_bytes_of_the_chain());
  release_backends();
}

// Both loops draw in the replay tool's chunks (the program draws in one
// call): the set-up of a call, which lays out the chain's lanes, is then a
// small part of its passes, as it is in use.
constexpr int draw_passes_per_iteration = 1 << 16;

void BM_Draw(benchmark::State& state) {
  for (auto _ : state) draw_passes(draw_passes_per_iteration);
  benchmark::DoNotOptimize(graphics_surface().pixels().data());
  state.SetItemsProcessed(state.iterations() * draw_passes_per_iteration);
}

void BM_Baseline(benchmark::State& state) {
  for (auto _ : state) baseline::draw_passes(draw_passes_per_iteration);
  benchmark::DoNotOptimize(graphics_surface().pixels().data());
  state.SetItemsProcessed(state.iterations() * draw_passes_per_iteration);
}

// A picture seen only from its start: forty arms at detail 200 (periods of
// 3000 to 63800 steps, the larger ones wrapped), 65536 passes from set-up
// with the tables forgotten, so that every step drawn is a first visit.
const Line first_visit_chain{40, 200};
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
    std::printf("\n%-16s %9s %9s %9s %9s %9s %9s\n", "line", "draw M/s", "base M/s", "table M/s", "/ table",
                "/ base", "table KiB");
    std::vector<double> over_baseline;
    double lowest = 1e9;
    std::string lowest_line;
    for (const Line& line : lines) {
      auto& kinds = rates_[line.name()];
      const double to_table = median_ratio(kinds["BM_Draw"], kinds["BM_TableLimit"]);
      const double to_baseline = median_ratio(kinds["BM_Draw"], kinds["BM_Baseline"]);
      over_baseline.push_back(to_baseline);
      if (to_table < lowest) {
        lowest = to_table;
        lowest_line = line.name();
      }
      std::printf("%-16s %9.1f %9.1f %9.1f %9.3f %9.3f %9.1f\n", line.name().c_str(), median(kinds["BM_Draw"]) / 1e6,
                  median(kinds["BM_Baseline"]) / 1e6, median(kinds["BM_TableLimit"]) / 1e6, to_table, to_baseline,
                  table_bytes_[line.name()] / 1024.0);
    }
    std::printf("(ratios: the median of the rounds' ratios)\n");
    std::printf("lowest draw / table limit: %.3f, on %s (target 0.8)\n", lowest, lowest_line.c_str());
    std::printf("median over the lines of draw / baseline: %.3f (target 1.2)\n", median(over_baseline));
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

// The loops on one line, alternately, rounds times each.
void register_line(const Line& line, int rounds, double min_time, bool with_trigonometry) {
  std::vector<std::pair<const char*, void (*)(benchmark::State&)>> kinds = {
      {"BM_Draw", BM_Draw}, {"BM_Baseline", BM_Baseline}, {"BM_TableLimit", bench::BM_TableLimit}};
  if (with_trigonometry) kinds.emplace_back("BM_BareLimit", bench::BM_BareLimit);
  for (int r = 0; r < rounds; ++r) {
    for (const auto& [kind, body] : kinds) {
      const std::string name = std::string(kind) + "/" + line.name() + "/" + std::to_string(r);
      benchmark::RegisterBenchmark(name.c_str(), [line, body = body](benchmark::State& state) {
        on_line(state, line, body);
      })->MinTime(min_time);
    }
  }
}

// Both loops from the same start, compared at pass counts across the
// tables' filling, the visit cycles and the guards: the arm table and the
// picture must be the same.
bool baseline_draws_alike(const Line& line) {
  constexpr unsigned counts[] = {1, 2, 999, 65536, 1u << 20, 3u << 20};
  MemoryBackends memory;
  install_backends(memory.backends(polls_per_look_in_real_use));
  bool alike = true;
  for (const unsigned count : counts) {
    bench::set_up_line(line);
    forget_offset_tables();
    draw_passes(count);
    const ArmTable table = arms;
    const auto pixels = graphics_surface().pixels();
    bench::set_up_line(line);
    baseline::forget_offset_tables();
    baseline::draw_passes(count);
    const bool same = arms.num == table.num && arms.count_num == table.count_num && arms.n == table.n &&
                      arms.x == table.x && arms.y == table.y && graphics_surface().pixels() == pixels;
    if (!same) std::fprintf(stderr, "%s: the loops differ after %u passes\n", line.name().c_str(), count);
    alike = alike && same;
  }
  release_backends();
  return alike;
}

// Draws passes of one line with one loop, and nothing else.
int draw_only(const char* line_number, const char* passes, const char* loop) {
  const auto index = static_cast<std::size_t>(std::strtoul(line_number, nullptr, 10));
  if (index >= lines.size()) return 2;
  MemoryBackends memory;
  install_backends(memory.backends(polls_per_look_in_real_use));
  bench::set_up_line(lines[index]);
  const auto count = static_cast<unsigned>(std::strtoul(passes, nullptr, 10));
  if (std::strcmp(loop, "baseline") == 0) {
    baseline::draw_passes(count);
  } else {
    draw_passes(count);
  }
  std::printf("%s: %u passes, %u pixels lit\n", lines[index].name().c_str(), count,
              static_cast<unsigned>(std::count_if(graphics_surface().pixels().begin(), graphics_surface().pixels().end(),
                                                  [](std::uint8_t c) { return c != 0; })));
  release_backends();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], "--instructions") == 0) return draw_only(argv[2], argv[3], argv[4]);
  bool alike = true;
  for (const Line& line : lines) alike = baseline_draws_alike(line) && alike;
  if (!alike) return 1;
  std::printf("every line drawn bit for bit as the baseline draws it\n");
  register_line(target, target_rounds, 0.5, true);
  for (const Line& line : lines) register_line(line, line_rounds, 0.2, false);
  for (int r = 0; r < line_rounds; ++r) {
    const std::string suffix = "/" + first_visit_chain.name() + "/" + std::to_string(r);
    benchmark::RegisterBenchmark(("BM_FirstVisits" + suffix).c_str(), [](benchmark::State& state) {
      on_line(state, first_visit_chain, BM_FirstVisits);
    })->MinTime(0.2);
    benchmark::RegisterBenchmark(("BM_BareLimit" + suffix).c_str(), [](benchmark::State& state) {
      on_line(state, first_visit_chain, bench::BM_BareLimit);
    })->MinTime(0.2);
    benchmark::RegisterBenchmark(("BM_SetUp" + suffix).c_str(), [](benchmark::State& state) {
      on_line(state, first_visit_chain, BM_SetUpOfFirstVisits);
    })->MinTime(0.2);
  }
  benchmark::Initialize(&argc, argv);
  GridReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
