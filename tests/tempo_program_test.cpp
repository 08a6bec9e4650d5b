// The tempo in whole runs on the in-memory backends, with a clock that only
// the program's own sleeps move on: the passes drawn per (fake) second at
// every level, the tempo keys taken through the keyboard buffer like any
// other key, and the picture at the Esc pass as an unpaced run draws it.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "harness.h"
#include "picture_diff.h"
#include "services/graphics.h"
#include "services/keys.h"

namespace gyro::testing {
namespace {

const char* const answers = "2\nn\n2\n2\n10\n5\n40\n2\n0\n";

// A window that notes, at each present, the fake time and the count.
class RecordingDisplay final : public Display {
 public:
  struct Sample {
    std::int64_t ms;
    PassCount count;
  };
  explicit RecordingDisplay(const MemoryClock& clock) : clock_(clock) {}
  std::optional<std::string> open() override { return std::nullopt; }
  void present(const Surface&) override { samples.push_back({clock_.now_ms, passes_drawn()}); }
  void pump_events(Keyboard&) override {}
  void wait_events(Keyboard&, int) override {}
  void close() override {}

  std::vector<Sample> samples;

 private:
  const MemoryClock& clock_;
};

struct PacedRun {
  std::unique_ptr<MemoryBackends> memory = std::make_unique<MemoryBackends>();
  std::unique_ptr<RecordingDisplay> display = std::make_unique<RecordingDisplay>(memory->clock);
  RunResult result;
  Surface surface;
  PassCount count;

  // The passes drawn by the first present at or after ms.
  std::uint64_t passes_at(std::int64_t ms) const {
    for (const RecordingDisplay::Sample& sample : display->samples) {
      if (sample.ms >= ms) return sample.count.passes;
    }
    ADD_FAILURE() << "no present at or after " << ms << " ms";
    return 0;
  }
  // When the drawing stopped: nothing moves the fake clock on after the
  // Esc pass (the still picture waits for events, which take no fake time).
  std::int64_t stopped_by_ms() const { return memory->clock.now_ms; }
};

// As the program runs for real: a frame of 16 ms, 4096 polls between looks
// unpaced; the fake clock moves on only by the program's sleeps.
std::unique_ptr<PacedRun> run_paced(Tempo tempo, std::map<std::int64_t, std::vector<u16>> keys_at_ms) {
  auto run = std::make_unique<PacedRun>();
  MemoryBackends& memory = *run->memory;
  memory.streams.input = answers;
  memory.clock.ms_per_reading = 0;
  // Unpaced, or a pacing that never sleeps, a look comes every few
  // microseconds of real time.
  memory.clock.readings_without_sleep_limit = 1'000'000;
  memory.terminal.keys_at_ms = std::move(keys_at_ms);
  Backends backends = memory.backends(polls_per_look_in_real_use);
  backends.display = run->display.get();
  backends.frame_ms = Backends{}.frame_ms;
  backends.idle_ms = Backends{}.idle_ms;
  backends.tempo = tempo;
  run->result = run_program(backends);
  run->surface = graphics_surface();
  run->count = passes_drawn();
  return run;
}

TEST(TempoInAWholeRun, EachLevelDrawsItsPassesPerSecond) {
  // '+' at every fake second from 250 passes a second to the last level,
  // '-' twice to come back down, then Esc, and Esc again for the still
  // picture.
  std::map<std::int64_t, std::vector<u16>> keys;
  for (std::int64_t second = 1; second < 10; ++second) keys[second * 1000] = {'+'};
  keys[10'000] = {'-'};
  keys[11'000] = {'-'};
  keys[12'000] = {ESC, ESC};
  const auto run = run_paced(Tempo::per_second(250), keys);
  ASSERT_EQ(run->result.status, 1);
  ASSERT_TRUE(run->count.stopped);
  EXPECT_EQ(run->count.tempo, Tempo::per_second(4'000'000));

  const std::uint32_t levels[] = {250,       1'000,     4'000,      16'000,     64'000,     256'000,
                                  1'000'000, 4'000'000, 16'000'000, 64'000'000, 16'000'000, 4'000'000};
  for (std::int64_t second = 0; second < 12; ++second) {
    const auto level = static_cast<double>(levels[second]);
    // A second's passes from just after its key to just before the next.
    const std::int64_t from = second * 1000 + 50;
    const std::int64_t to = second * 1000 + 950;
    const double per_second = static_cast<double>(run->passes_at(to) - run->passes_at(from)) * 1000.0 / (to - from);
    EXPECT_NEAR(per_second, level, level * 0.02) << "second " << second << ", at " << level << " passes/s";
  }
  EXPECT_LE(run->stopped_by_ms(), 12'000 + 2 * Backends{}.frame_ms) << "Esc seen within a frame";
}

TEST(TempoInAWholeRun, EscIsSeenWithinAFrameEvenAtOnePassASecond) {
  const auto run = run_paced(Tempo::per_second(1), {{2'508, {ESC, ESC}}});
  ASSERT_TRUE(run->count.stopped);
  EXPECT_LE(run->count.passes, 4u);
  EXPECT_LE(run->stopped_by_ms(), 2'508 + 2 * Backends{}.frame_ms);
}

TEST(TempoInAWholeRun, ThePictureAtTheEscPassIsTheUnpacedOne) {
  const auto paced = run_paced(Tempo::per_second(1'000), {{3'000, {'+'}}, {4'300, {ESC, ESC}}});
  ASSERT_TRUE(paced->count.stopped);
  const std::uint64_t n = paced->count.passes;
  // 3 s at 1 k/s and 1.3 s at 4 k/s.
  EXPECT_NEAR(static_cast<double>(n), 8'200.0, 8'200 * 0.02);

  const Outcome unpaced = run(Script::piped(answers).escape_after(static_cast<unsigned>(n)));
  EXPECT_EQ(unpaced.passes.passes, n);
  EXPECT_TRUE(same_picture(unpaced.surface.pixels(), paced->surface.pixels()));
}

// Each tempo key is one key of the buffer, taken by one pass as any key:
// the Esc behind four of them lands on the same pass, and the picture and
// the summary line are the same.
TEST(TempoKeys, TakeOnePassEachAsAnyKeyAndLeaveTheEscPass) {
  struct Case {
    const char* name;
    Tempo start;
    std::vector<u16> ahead_of_esc;
    Tempo after;
  };
  const Case cases[] = {
      {"other_keys", Tempo::unpaced(), {'a', '_', 's', '0'}, Tempo::unpaced()},
      {"tempo_keys_unpaced", Tempo::unpaced(), {'+', '-', '=', '-'}, Tempo::per_second(64'000'000)},
      {"tempo_keys_paced", Tempo::per_second(250), {'+', '-', '=', '+'}, Tempo::per_second(4'000)},
  };
  std::optional<Outcome> first;
  for (const Case& c : cases) {
    Script script = Script::piped(answers);
    script.tempo = c.start;
    std::vector<u16> keys = c.ahead_of_esc;
    keys.push_back(ESC);
    script.keys = {{10, keys}, {20, {ESC}}};
    const Outcome o = run(script);
    EXPECT_EQ(o.passes.passes, 14u) << c.name;
    EXPECT_EQ(o.passes.tempo, c.after) << c.name;
    if (!first) {
      first = o;
      continue;
    }
    EXPECT_EQ(o.out, first->out) << c.name;
    EXPECT_TRUE(same_picture(o.surface.pixels(), first->surface.pixels())) << c.name;
  }
}

TEST(TempoKeys, ChangeNothingInTheStillPicture) {
  Script script = Script::piped(answers);
  script.tempo = Tempo::per_second(1'000);
  script.keys = {{10, {ESC}}, {12, {'+', '+', '-'}}, {15, {ESC}}};
  const Outcome o = run(script);
  EXPECT_EQ(o.passes.passes, 10u);
  EXPECT_EQ(o.passes.tempo, Tempo::per_second(1'000));
}

}  // namespace
}  // namespace gyro::testing
