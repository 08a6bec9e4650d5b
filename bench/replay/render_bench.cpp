// Passes per second of gyroglyphicon-render drawing headless, against the
// bare limit of the drawing benchmarks, in the same run; and how long the
// whole tool takes for ten million passes of the ten-arm line, PNG included.
#include <filesystem>
#include <sstream>

#include "bare_limit.h"
#include "platform/memory_backends.h"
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
int render(const std::vector<std::string>& arguments) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  replay::Environment environment;
  environment.in = &in;
  environment.out = &out;
  environment.err = &err;
  return replay::run_tool(arguments, environment).status;
}

constexpr std::uint64_t passes_per_render = 1u << 22;

void BM_Render(benchmark::State& state) {
  const std::vector<std::string> arguments{"--passes", std::to_string(passes_per_render), chain_line()};
  for (auto _ : state) {
    if (render(arguments) != 0) state.SkipWithError("the render failed");
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * passes_per_render));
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
  benchmark::RegisterBenchmark("BM_TenMillionPassesToPng", BM_TenMillionPassesToPng)
      ->Iterations(5)
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("BM_Render", "BM_BareLimit");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
