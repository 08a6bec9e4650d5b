// Passes per second of gyroglyphicon-render drawing headless, against the
// trigonometric and table limits of the drawing benchmarks, in the same
// run; and how long the whole tool takes for ten million passes of the
// ten-arm line, PNG included.
#include <filesystem>
#include <sstream>
#include <thread>

#include "bare_limit.h"
#include "backends/memory/test_doubles.h"
#include "replay/drawing/render.h"
#include "replay/lines/summary_line.h"
#include "replay/tool.h"

namespace {

using namespace gyro;

// The summary line of the benchmarks' ten-arm chain.
std::string chain_line() {
  MemoryBackends memory;
  install_backends(memory.backends());
  bench::set_up_chain();
  std::string line = "2 n 2 2 10";
  for (int k = 0; k < bench::arm_count; ++k) line += " " + std::to_string(arms.rad_num[static_cast<unsigned>(k)]);
  release_backends();
  return line + " 0";
}

// The tool as main() runs it, its messages kept.
int render(const std::vector<std::string>& arguments, const std::string& input = "") {
  std::istringstream in{input};
  std::ostringstream out;
  std::ostringstream err;
  replay::Environment environment;
  environment.in = &in;
  environment.out = &out;
  environment.err = &err;
  return replay::run_tool(arguments, environment).status;
}

constexpr std::uint64_t passes_per_render = 1u << 22;
constexpr std::uint64_t parallel_passes = 1u << 21;

// The tool's own drawing of a line, headless, without a file.
void BM_Render(benchmark::State& state) {
  const replay::SummaryLine line = *replay::parse_summary_line(chain_line());
  MemoryBackends memory;
  memory.terminal.is_available = false;
  install_backends(memory.backends(polls_per_look_in_real_use));
  for (auto _ : state) {
    replay::set_up_picture(line);
    replay::ChunkedDrawing drawing;
    if (!drawing.draw_to(passes_per_render)) state.SkipWithError("the drawing ended early");
  }
  release_backends();
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * passes_per_render));
}

// Lines drawn at once by the tool, each to its own PNG: four lines a core,
// the same line each time, so that only the number of workers changes.
void BM_LinesInParallel(benchmark::State& state) {
  const auto jobs = static_cast<int>(state.range(0));
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  const std::string directory = (std::filesystem::temp_directory_path() / "gyro-render-bench-lines").string();
  std::filesystem::create_directories(directory);
  const std::string one_line = chain_line() + "\n";
  std::string lines;
  for (int i = 0; i < 4 * cores; ++i) lines += one_line;
  const std::vector<std::string> arguments{"--passes", std::to_string(parallel_passes), "-j", std::to_string(jobs),
                                           "-o",       directory + "/line.png"};
  for (auto _ : state) {
    if (render(arguments, lines) != 0) state.SkipWithError("the render failed");
  }
  std::filesystem::remove_all(directory);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 4 * cores *
                          static_cast<std::int64_t>(parallel_passes));
  state.counters["lines/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * 4 * cores, benchmark::Counter::kIsRate);
}

void BM_TenMillionPassesToPng(benchmark::State& state) {
  const std::string png = (std::filesystem::temp_directory_path() / "gyro-render-bench.png").string();
  const std::vector<std::string> arguments{"--passes", "10000000", "-o", png, chain_line()};
  for (auto _ : state) {
    if (render(arguments) != 0) state.SkipWithError("the render failed");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 10'000'000));
  std::filesystem::remove(png);
}

}  // namespace

int main(int argc, char** argv) {
  bench::register_alternating("BM_Render", BM_Render, bench::BM_BareLimitOfTheChain, 7);
  for (int r = 0; r < 3; ++r) {
    benchmark::RegisterBenchmark(("BM_TableLimit/" + std::to_string(r)).c_str(), bench::BM_TableLimitOfTheChain)
        ->MinTime(0.5);
  }
  benchmark::RegisterBenchmark("BM_TenMillionPassesToPng", BM_TenMillionPassesToPng)
      ->Iterations(5)
      ->Unit(benchmark::kMillisecond);
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  auto* lines = benchmark::RegisterBenchmark("BM_LinesInParallel", BM_LinesInParallel);
  for (const int jobs : {1, 2, 4}) {
    if (jobs < cores) lines->Arg(jobs);
  }
  lines->Arg(cores)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("BM_Render", "BM_BareLimit");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
