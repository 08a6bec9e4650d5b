// Passes per second of the stepping loop on the in-memory surface, against
// the bare limit, in the same run.
#include "bare_limit.h"
#include "engine/draw.h"
#include "platform/memory_backends.h"

namespace {

using namespace gyro;

void BM_Draw(benchmark::State& state) {
  MemoryBackends memory;
  Backends backends = memory.backends(polls_per_look_in_real_use);
  backends.frame_ms = 16;
  install_backends(backends);
  bench::set_up_chain();
  for (auto _ : state) draw_passes(bench::passes_per_iteration);
  benchmark::DoNotOptimize(graphics_surface().pixels().data());
  state.SetItemsProcessed(state.iterations() * bench::passes_per_iteration);
  release_backends();
}


}  // namespace

int main(int argc, char** argv) {
  bench::register_alternating("BM_Draw", BM_Draw, bench::BM_BareLimitOfTheChain, 7);
  benchmark::Initialize(&argc, argv);
  bench::RatioReporter reporter("BM_Draw", "BM_BareLimit");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
}
