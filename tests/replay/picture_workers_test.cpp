// A single line drawn on several cores (-j): the same file and the same
// messages as on one, with --passes and until the picture stops changing;
// the rule that ends a drawing without --passes; and a signal that ends the
// workers' drawing.
#include "replay/drawing/picture_workers.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "backends/memory/test_doubles.h"
#include "engine/arm_table.h"
#include "services/graphics.h"
#include "replay/drawing/render.h"
#include "replay/lines/summary_line.h"
#include "replay_support.h"
#include "services/installed_backends.h"
#include "services/signals.h"

namespace gyro::replay::testing {
namespace {

struct Drawing {
  std::vector<std::string> arguments;  // besides -j and -o
  const char* line;
};

void PrintTo(const Drawing& d, std::ostream* os) { *os << d.line; }

class OneLineOnSeveralCores : public ::testing::TestWithParam<Drawing> {};

TEST_P(OneLineOnSeveralCores, WritesWhatOneCoreWrites) {
  const Drawing& drawing = GetParam();
  ScratchDirectory directory;
  const auto render = [&](const std::string& jobs) {
    std::vector<std::string> arguments = drawing.arguments;
    for (const std::string& argument : {std::string{"-j"}, jobs, std::string{"-o"}, directory.file(jobs + ".png"),
                                        std::string{drawing.line}}) {
      arguments.push_back(argument);
    }
    return run_render(arguments);
  };
  const ToolRun alone = render("1");
  ASSERT_EQ(alone.result.status, 0) << alone.err;
  for (const char* jobs : {"2", "3", "7"}) {
    const ToolRun together = render(jobs);
    EXPECT_EQ(together.result.status, 0) << jobs;
    EXPECT_EQ(together.err, alone.err) << jobs;
    EXPECT_EQ(read_text(directory.file(std::string{jobs} + ".png")), read_text(directory.file("1.png")))
        << jobs << " workers: the files differ";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lines, OneLineOnSeveralCores,
    ::testing::Values(
        // The manual's example, long enough for the workers.
        Drawing{{"--passes", "4500000"}, "3 n 2 2 3 40 7 12 5"},
        // The visit counter's guard at pass 64999, first visits throughout.
        Drawing{{"--passes", "4200000"}, "200 y -28 2 2 3 2 3 5 0"},
        // Stopped changing after 17895150 passes: the rule sees it in the
        // third range of ten million passes, whatever the workers.
        Drawing{{}, "5 n 2 2 2 2 3 0"},
        Drawing{{}, "1 n 2 2 1 2 0"}));

// How far a drawing without --passes looks: as long as one core takes for
// a hundred million passes, however many workers draw.
TEST(SettleRule, EndsOnceNothingChangedForLongEnoughOrAtTheWorkersBound) {
  const SummaryLine line = std::get<SummaryLine>(parse_summary_line("1 n 2 2 1 2 0"));
  EXPECT_EQ(settle_bound_for(1), 100'000'000u);
  EXPECT_EQ(settle_bound_for(15), 1'500'000'000u);
  EXPECT_EQ(settle_bound_for(0), 100'000'000u);

  SettleRule settling{line, 4, 0};
  EXPECT_EQ(settling.interval(), 65540u) << "whole cycles of ten passes, past 65536";
  EXPECT_EQ(settling.still_needed(), 10'000'000u);
  EXPECT_EQ(settling.bound(), 400'000'000u);
  settling.checked(65540, true, true);
  settling.checked(131080, false, false);
  EXPECT_FALSE(settling.done());
  settling.checked(65540 + 10'000'000, false, false);
  ASSERT_TRUE(settling.done());
  EXPECT_TRUE(settling.settling().settled);
  EXPECT_EQ(settling.settling().passes, 65540u);
  EXPECT_EQ(settling.settling().last_growth, 65540u);

  SettleRule changing{line, 2, 0};
  for (std::uint64_t passes = 0; !changing.done();) {
    passes = changing.next_check();
    changing.checked(passes, true, false);
  }
  EXPECT_FALSE(changing.settling().settled);
  EXPECT_EQ(changing.settling().passes, 200'000'000u) << "drawn to the bound, not a check past it";
}

// The rule's checks met by workers as one pass after another meets them,
// with figures small enough to meet every case: a picture that stops
// changing within a block of ranges, colours changing up to a bound that
// is not a whole number of checks, and a bound reached in the first block.
struct Rule {
  const char* line;
  std::uint64_t still_needed;
  std::uint64_t bound;
};

void PrintTo(const Rule& rule, std::ostream* os) { *os << rule.line << ", bound " << rule.bound; }

class WorkersSettling : public ::testing::TestWithParam<Rule> {
 protected:
  void SetUp() override {
    memory.terminal.is_available = false;
    install_backends(memory.backends(polls_per_look_in_real_use));
  }
  void TearDown() override { release_backends(); }

  struct Outcome {
    Settling settling;
    std::uint64_t drawn;
    ArmTable chain;
    std::vector<std::uint8_t> pixels;
  };

  Outcome settle(PassWorkers* workers) {
    const Rule& rule = GetParam();
    const SummaryLine line = std::get<SummaryLine>(parse_summary_line(rule.line));
    set_up_picture(line);
    ChunkedDrawing drawing{{}, ChunkedDrawing::Count::by_chunk, workers};
    const Settling settling =
        draw_until_settled(SettleRule{check_interval(line), rule.still_needed, rule.bound, 0}, drawing);
    return {settling, drawing.drawn(), arms,
            {graphics_surface().pixels().begin(), graphics_surface().pixels().end()}};
  }

  MemoryBackends memory;
};

TEST_P(WorkersSettling, AsOnePassAfterAnother) {
  const Outcome alone = settle(nullptr);
  for (const unsigned count : {2u, 3u, 7u}) {
    SCOPED_TRACE(std::to_string(count) + " workers");
    const auto workers = thread_workers(count);
    const Outcome together = settle(workers.get());
    EXPECT_EQ(together.settling.settled, alone.settling.settled);
    EXPECT_EQ(together.settling.passes, alone.settling.passes);
    EXPECT_EQ(together.settling.last_growth, alone.settling.last_growth);
    EXPECT_EQ(together.drawn, alone.drawn);
    EXPECT_EQ(together.chain.num, alone.chain.num);
    EXPECT_EQ(together.chain.count_num, alone.chain.count_num);
    EXPECT_EQ(together.chain.x, alone.chain.x);
    EXPECT_EQ(together.chain.y, alone.chain.y);
    EXPECT_TRUE(together.pixels == alone.pixels) << "the pictures differ";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rules, WorkersSettling,
    ::testing::Values(
        // Stops changing after 196650 passes: seen in a later range.
        Rule{"2 n 2 2 2 5 9 0", 600'000, 20'000'000},
        // Two checks without a change after check 17, and a change at check
        // 20, in the same range of two checks as the check that ends it.
        Rule{"2 n 2 2 16 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 0", 131'080, 20'000'000},
        // Still changing at the bound, 4000000 passes, 61 checks of 65548
        // and some passes more; new pixels up to late.
        Rule{"3 n 2 2 3 40 7 12 0", 1'000'000, 4'000'000},
        // Stops changing after 3146832 passes, two checks of 65559 without
        // a change then; before that, some checks change only pixels that
        // their range had written already.
        Rule{"2 y 2 2 2 4 100 150 200 250 0", 131'118, 30'000'000},
        Rule{"2 y 1 2 2 10 5 9 13 4 33 21 7 18 2 40 0", 300'000, 1'500'000},
        // The bound within the first range.
        Rule{"3 y 5 2 2 3 40 7 12 0", 2'000'000, 700'000}));

TEST(PassWorkers, ASignalEndsTheirDrawing) {
  MemoryBackends memory;
  memory.terminal.is_available = false;
  install_backends(memory.backends(polls_per_look_in_real_use));
  set_up_picture(std::get<SummaryLine>(parse_summary_line("3 n 2 2 3 40 7 12 0")));
  const auto workers = thread_workers(3);
  ASSERT_NE(workers, nullptr);
  bool signalled = false;
  // A trillion passes would take the workers an hour: the signal, noted at
  // their first report, must end them.
  const bool went_on = workers->draw(1'000'000'000'000, [&](std::uint64_t) {
    if (!signalled) note_signal(SIGTERM);
    signalled = true;
  });
  EXPECT_FALSE(went_on);
  EXPECT_EQ(pending_signal(), SIGTERM);
  clear_pending_signal();
  release_backends();
}

TEST(PassWorkers, NoneForOneCoreAndAtMostSixtyFour) {
  EXPECT_EQ(thread_workers(1), nullptr);
  EXPECT_EQ(thread_workers(2)->count(), 2u);
  EXPECT_EQ(thread_workers(1024)->count(), 64u);
  EXPECT_EQ(settle_bound_for(thread_workers(1024)->count()), 6'400'000'000u);
}

}  // namespace
}  // namespace gyro::replay::testing
