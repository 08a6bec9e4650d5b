// The stepping loop drawing with the picture in a terminal (coloured cells,
// sixel, kitty images), against the same loop on the in-memory display, in
// alternating rounds. The terminal is a pseudo-terminal of 160 x 50 cells
// and 1280 x 1000 pixels whose reader keeps up; the frames and bytes it was
// sent per second are reported too, and what the still picture costs.
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>
#include <chrono>
#include <memory>
#include <thread>

#include "bare_limit.h"
#include "engine/draw.h"
#include "services/keys.h"
#include "backends/memory/test_doubles.h"
#include "backends/posix/system_clock.h"
#include "backends/terminal/terminal_display.h"

namespace {

using namespace gyro;
using SteadyClock = std::chrono::steady_clock;

// A pseudo-terminal and a thread that reads all that is written to it.
class DrainedTerminal {
 public:
  // If no pair can be opened, the constructor returns with both descriptors still -1 and no thread
  // started; main tests fd() for this before anything uses the object.
  DrainedTerminal() {
    winsize size{};
    size.ws_col = 160;
    size.ws_row = 50;
    // With 160 x 50 cells this makes a cell 1280 / 160 = 8 pixels wide and 1000 / 50 = 20 high.
    size.ws_xpixel = 1280;
    size.ws_ypixel = 1000;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    reader_ = std::thread([this] {
      char buffer[1 << 16];
      for (;;) {
        const ssize_t got = read(master_, buffer, sizeof buffer);
        // This is the thread's only way out: read stops returning data once the slave side is
        // closed.
        if (got <= 0) return;
        bytes_ += static_cast<std::uint64_t>(got);
      }
    });
  }
  // The order matters: closing the slave ends the reader's blocking read, so the join can finish,
  // and the master is closed only when no thread reads from it any more. Joining first would wait
  // forever.
  ~DrainedTerminal() {
    if (slave_ >= 0) close(slave_);
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
  }
  int fd() const { return slave_; }
  // Counts what the reader has taken out so far, over the terminal's whole life; a caller wanting
  // one stretch subtracts two readings. Atomic, since the reader adds to it meanwhile.
  std::uint64_t bytes() const { return bytes_.load(); }

 private:
  int master_ = -1;
  int slave_ = -1;
  std::thread reader_;
  std::atomic<std::uint64_t> bytes_{0};
};

// Not owned: points at main's local, set before any benchmark runs.
DrainedTerminal* terminal = nullptr;
std::unique_ptr<gyro::Clock> system_clock;

// User plus system time of the whole process, so the reader thread's work is counted with the
// display's.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Gives each kind of display the same clock, frame and idle times, so that their rates can be
// compared. The clock goes in as a raw pointer, so system_clock must be made first.
Backends paced(MemoryBackends& memory) {
  memory.terminal.is_available = false;
  Backends backends = memory.backends(polls_per_look_in_real_use);
  backends.clock = system_clock.get();
  backends.frame_ms = 16;
  backends.idle_ms = 10;
  return backends;
}

// Needs backends installed and initgraph called. The item count set here becomes the
// items_per_second that the reporter compares.
void draw_for(benchmark::State& state) {
  bench::set_up_chain();
  for (auto _ : state) draw_passes(bench::passes_per_iteration);
  state.SetItemsProcessed(state.iterations() * bench::passes_per_iteration);
}

void BM_MemoryDraw(benchmark::State& state) {
  MemoryBackends memory;
  install_backends(paced(memory));
  i16 driver = 0, mode = 0;
  initgraph(&driver, &mode, " ");
  draw_for(state);
  release_backends();
}

// The display is owned here and lent to the backends, so it must outlive release_backends; its
// frame count is read after the release, while it still exists.
void terminal_draw(benchmark::State& state, DisplayKind kind) {
  MemoryBackends memory;
  UserDisplayLinks links;
  links.passes = passes_drawn;
  const auto display = make_terminal_display(terminal->fd(), kind, links);
  Backends backends = paced(memory);
  backends.display = display.get();
  install_backends(backends);
  i16 driver = 0, mode = 0;
  initgraph(&driver, &mode, " ");
  // One terminal serves every benchmark, so its running total is noted here and only the growth is
  // reported.
  const std::uint64_t bytes_before = terminal->bytes();
  const auto start = SteadyClock::now();
  draw_for(state);
  const double seconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
  release_backends();
  const TerminalDisplayStats stats = terminal_display_stats(*display);
  state.counters["frames_per_s"] = static_cast<double>(stats.frames) / seconds;
  state.counters["MB_per_s"] = static_cast<double>(terminal->bytes() - bytes_before) / seconds / 1e6;
}

void BM_CellsDraw(benchmark::State& state) { terminal_draw(state, DisplayKind::cells); }
void BM_SixelDraw(benchmark::State& state) { terminal_draw(state, DisplayKind::sixel); }
void BM_KittyDraw(benchmark::State& state) { terminal_draw(state, DisplayKind::kitty); }

// The final wait on the terminal display: polls with nothing drawn, for
// three seconds.
void report_still_picture_cost(DisplayKind kind) {
  MemoryBackends memory;
  const auto display = make_terminal_display(terminal->fd(), kind, {});
  Backends backends = paced(memory);
  backends.display = display.get();
  install_backends(backends);
  i16 driver = 0, mode = 0;
  initgraph(&driver, &mode, " ");
  bench::set_up_chain();
  draw_passes(1 << 20);
  // The last frames sent first.
  const auto settle = SteadyClock::now();
  while (SteadyClock::now() - settle < std::chrono::milliseconds(500)) KeyEvent();
  // Taken after the settling wait, so the last frames' cost stays out. For example, 0.03 s of
  // processor time over 3 s prints as 1.00 %.
  const double cpu_before = cpu_seconds();
  const auto start = SteadyClock::now();
  while (SteadyClock::now() - start < std::chrono::seconds(3)) KeyEvent();
  const double wall = std::chrono::duration<double>(SteadyClock::now() - start).count();
  std::printf("still picture (%s): %.2f %% of a core\n", std::string{display_kind_name(kind)}.c_str(),
              100.0 * (cpu_seconds() - cpu_before) / wall);
  release_backends();
}

// Each benchmark's median rate, frames and bytes per second, and the median
// ratio of each terminal's rate to the in-memory one's in the same round.
class TerminalReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      const std::string name = run.benchmark_name();
      // Cuts the name at its first slash, so "BM_CellsDraw/0" and "BM_CellsDraw/1" gather under
      // one key, their values in the order the rounds ran.
      Figures& figures = figures_[name.substr(0, name.find('/'))];
      for (const auto& [counter, value] : run.counters) figures[counter].push_back(value.value);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    // This reference survives the insertions below, because a std::map never moves its elements.
    const std::vector<double>& memory = figures_["BM_MemoryDraw"]["items_per_second"];
    for (const char* name : {"BM_CellsDraw", "BM_SixelDraw", "BM_KittyDraw"}) {
      Figures& figures = figures_[name];
      const std::vector<double>& rate = figures["items_per_second"];
      std::vector<double> ratios;
      // Pairs values by position, which stands for the round; the shorter list sets how many pairs
      // there are.
      for (std::size_t i = 0; i < std::min(rate.size(), memory.size()); ++i) ratios.push_back(rate[i] / memory[i]);
      // A kind left without pairs, say by a benchmark filter, gets no row.
      if (ratios.empty()) continue;
      std::printf("%-14s %8.1f M passes/s, %.3f of in-memory (median of %zu rounds), %.1f frames/s, %.2f MB/s\n",
                  name, median(rate) / 1e6, median(ratios), ratios.size(), median(figures["frames_per_s"]),
                  median(figures["MB_per_s"]));
    }
  }

 private:
  using Figures = std::map<std::string, std::vector<double>>;
  // Takes a copy, so sorting leaves the stored round order intact for the ratios. An even count
  // yields the upper middle value: the third of four.
  static double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  }
  std::map<std::string, Figures> figures_;
};

}  // namespace

int main(int argc, char** argv) {
  DrainedTerminal pty;
  if (pty.fd() < 0) {
    std::printf("terminal_bench: no pseudo-terminal could be opened\n");
    return 0;
  }
  terminal = &pty;
  system_clock = make_system_clock();
  constexpr int rounds = 5;
  // Rounds are the outer loop, so the four kinds take turns and a slow drift of the machine
  // touches them alike.
  for (int r = 0; r < rounds; ++r) {
    const std::string round = "/" + std::to_string(r);
    benchmark::RegisterBenchmark(("BM_MemoryDraw" + round).c_str(), BM_MemoryDraw)->MinTime(0.5);
    benchmark::RegisterBenchmark(("BM_CellsDraw" + round).c_str(), BM_CellsDraw)->MinTime(0.5);
    benchmark::RegisterBenchmark(("BM_SixelDraw" + round).c_str(), BM_SixelDraw)->MinTime(0.5);
    benchmark::RegisterBenchmark(("BM_KittyDraw" + round).c_str(), BM_KittyDraw)->MinTime(0.5);
  }
  benchmark::Initialize(&argc, argv);
  TerminalReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // Runs outside the benchmark library, so a filter does not skip it; the waits alone take 3 x 3.5
  // = 10.5 s.
  for (const DisplayKind kind : {DisplayKind::cells, DisplayKind::sixel, DisplayKind::kitty}) {
    report_still_picture_cost(kind);
  }
}
