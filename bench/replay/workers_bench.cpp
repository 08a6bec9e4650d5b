// One picture of two billion passes drawn by 1, 2, 4, 8 and all cores, the
// way gyroglyphicon-render draws a single line (-j), in alternating rounds
// of the same run: its wall time, and the speed-up over one core as the
// median of the rounds' ratios. Beside it, the same work with nothing of
// the split: as many threads, each drawing its share of the passes from the
// picture's start into pixels of its own, which is what the machine gives
// many threads at the time. And what the merge of the ranges costs: every
// range's pixels laid over the picture, on one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "backends/memory/test_doubles.h"
#include "engine/arm_table.h"
#include "engine/parameters.h"
#include "engine/picture_ranges.h"
#include "replay/drawing/picture_workers.h"
#include "replay/drawing/render.h"
#include "replay/lines/summary_line.h"
#include "services/graphics.h"
#include "services/installed_backends.h"

namespace {

using namespace gyro;

constexpr std::uint64_t picture_passes = 2'000'000'000;
constexpr int rounds = 3;
// The manual's example.
const char* const line_text = "3 n 2 2 3 40 7 12 0";

unsigned all_cores() { return std::max(1u, std::thread::hardware_concurrency()); }

std::vector<unsigned> worker_counts() {
  std::vector<unsigned> counts;
  for (const unsigned count : {1u, 2u, 4u, 8u}) {
    if (count < all_cores()) counts.push_back(count);
  }
  counts.push_back(all_cores());
  return counts;
}

void BM_Picture(benchmark::State& state) {
  const auto workers_wanted = static_cast<unsigned>(state.range(0));
  const replay::SummaryLine line = std::get<replay::SummaryLine>(replay::parse_summary_line(line_text));
  MemoryBackends memory;
  memory.terminal.is_available = false;
  install_backends(memory.backends(polls_per_look_in_real_use));
  const std::unique_ptr<replay::PassWorkers> workers = replay::thread_workers(workers_wanted);
  for (auto _ : state) {
    replay::set_up_picture(line);
    replay::ChunkedDrawing drawing{{}, replay::ChunkedDrawing::Count::by_chunk, workers.get()};
    if (!drawing.draw_to(picture_passes)) state.SkipWithError("the drawing ended early");
  }
  benchmark::DoNotOptimize(graphics_surface().pixels().data());
  release_backends();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * picture_passes));
}

// Each thread its share of the passes from the picture's start, into
// pixels of its own, with no start worked out and no merge.
void BM_Alone(benchmark::State& state) {
  const auto threads = static_cast<unsigned>(state.range(0));
  const replay::SummaryLine line = std::get<replay::SummaryLine>(replay::parse_summary_line(line_text));
  MemoryBackends memory;
  install_backends(memory.backends(polls_per_look_in_real_use));
  replay::set_up_picture(line);
  lay_out_tables_for_ranges(picture, arms);
  fill_tables_for_ranges(picture, 0, 1);
  std::vector<std::unique_ptr<RangePicture>> pictures(threads);
  for (auto& range : pictures) range = std::make_unique<RangePicture>();
  for (auto _ : state) {
    std::vector<std::thread> running;
    for (unsigned t = 0; t < threads; ++t) {
      running.emplace_back([&, t] {
        ArmTable chain = arms;
        draw_range(picture, chain, picture_passes / threads, *pictures[t]);
      });
    }
    for (std::thread& thread : running) thread.join();
  }
  release_backends();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * picture_passes));
}

// The ranges' pixels that a picture on all cores lays over it, written
// everywhere, laid over the surface one after another on one thread.
void BM_Merge(benchmark::State& state) {
  const auto range_count = static_cast<std::size_t>(state.range(0));
  std::vector<std::unique_ptr<RangePicture>> ranges(range_count);
  for (std::size_t r = 0; r < range_count; ++r) {
    ranges[r] = std::make_unique<RangePicture>();
    ranges[r]->pixels.fill(static_cast<std::uint8_t>(RangePicture::written | (r % 15 + 1)));
  }
  std::vector<std::uint8_t> pixels(Surface::width * Surface::height);
  for (auto _ : state) {
    for (const auto& range : ranges) lay_over(*range, pixels.data(), 0, Surface::height);
    benchmark::DoNotOptimize(pixels.data());
  }
  state.counters["ranges"] = static_cast<double>(range_count);
}

class WorkersReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      const double seconds = run.GetAdjustedRealTime() / 1e3;  // reported in milliseconds
      if (name.starts_with("BM_Picture/")) {
        seconds_[static_cast<unsigned>(std::stoul(name.substr(name.find('/') + 1)))].push_back(seconds);
      } else if (name.starts_with("BM_Alone/")) {
        alone_[static_cast<unsigned>(std::stoul(name.substr(name.find('/') + 1)))].push_back(seconds);
      } else if (name.starts_with("BM_Merge/")) {
        merge_seconds_ = seconds;
        merge_ranges_ = static_cast<unsigned>(run.counters.at("ranges").value);
      }
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    const std::vector<double>& one = seconds_[1];
    std::printf("\n%s, %.0f passes; %u cores (ratios: the median of the rounds')\n", line_text,
                static_cast<double>(picture_passes), all_cores());
    std::printf("%8s %10s %12s %10s %12s %14s %12s\n", "workers", "seconds", "M passes/s", "speed-up",
                "/ workers", "alone: speed-up", "/ alone");
    for (auto& [workers, seconds] : seconds_) {
      const double speed_up = median_ratio(one, seconds);
      const std::vector<double>& alone = alone_[workers];
      const double alone_speed_up = median_ratio(one, alone);
      std::printf("%8u %10.3f %12.1f %10.2f %12.3f %14.2f %12.3f\n", workers, median(seconds),
                  static_cast<double>(picture_passes) / median(seconds) / 1e6, speed_up, speed_up / workers,
                  alone_speed_up, median_ratio(alone, seconds));
    }
    if (merge_ranges_ != 0) {
      const double all = median(seconds_[all_cores()]);
      std::printf("merge of %u ranges on one thread: %.2f ms, %.2f %% of the picture on all cores\n", merge_ranges_,
                  merge_seconds_ * 1e3, 100.0 * merge_seconds_ / all);
    }
  }

 private:
  static double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
  // The median of the rounds' ratios of two times: how many times faster
  // the second.
  static double median_ratio(const std::vector<double>& slower, const std::vector<double>& faster) {
    std::vector<double> ratios;
    for (std::size_t r = 0; r < std::min(slower.size(), faster.size()); ++r) ratios.push_back(slower[r] / faster[r]);
    return median(ratios);
  }
  std::map<unsigned, std::vector<double>> seconds_;
  std::map<unsigned, std::vector<double>> alone_;
  double merge_seconds_ = 0;
  unsigned merge_ranges_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  for (int r = 0; r < rounds; ++r) {
    for (const unsigned workers : worker_counts()) {
      benchmark::RegisterBenchmark(("BM_Picture/" + std::to_string(workers) + "/" + std::to_string(r)).c_str(),
                                   BM_Picture)
          ->Arg(workers)
          ->Iterations(1)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("BM_Alone/" + std::to_string(workers) + "/" + std::to_string(r)).c_str(), BM_Alone)
          ->Arg(workers)
          ->Iterations(1)
          ->UseRealTime()
          ->Unit(benchmark::kMillisecond);
    }
  }
  // As many ranges as a picture on all cores lays over.
  benchmark::RegisterBenchmark("BM_Merge/", BM_Merge)
      ->Arg(4 * all_cores())
      ->UseRealTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  WorkersReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
