// What a look does, from what it finds: each case is the pacing kept from
// the last look, what this look finds, and what it decides.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "models/look_pacing.h"

namespace gyro {
namespace {

struct Case {
  const char* name;
  Pacing before;
  bool passes_drawn;
  bool window_open;
  std::int64_t now_ms;
  int frame_ms;
  Pacing after;
  bool present;
  bool gather_keys;
  bool idle_unless_keys_wait;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case cases[] = {
    // draw: passes were drawn since the last look, whether or not a pixel changed.
    // name                                   before      draw   open   now  frame  after       pres.  gather idle
    {"drawing_within_a_frame_waits",          {100, false}, true,  true,  110, 16,  {100, true},  false, false, false},
    {"drawing_after_a_frame_presents",        {100, false}, true,  true,  116, 16,  {116, false}, true,  true,  false},
    {"drawing_without_window_keeps_it_owed",  {100, false}, true,  false, 116, 16,  {116, true},  false, true,  false},
    {"owed_picture_presented_once_still",     {100, true},  false, true,  105, 16,  {105, false}, true,  true,  true},
    {"still_picture_only_gathers_and_idles",  {100, false}, false, true,  105, 16,  {105, false}, false, true,  true},
    {"still_without_window_idles",            {100, false}, false, false, 105, 16,  {105, false}, false, true,  true},
    {"no_frame_pacing_presents_every_look",   {100, false}, true,  true,  100, 0,   {100, false}, true,  true,  false},
    {"first_frame_waits_for_the_clock",       {0, false},   true,  true,  15,  16,  {0, true},    false, false, false},
    // Passes that land off the surface are drawing too: never an idle.
    {"drawing_without_window_never_idles",    {100, true},  true,  false, 200, 16,  {200, true},  false, true,  false},
    {"drawing_long_after_a_frame_never_idles",{0, false},   true,  true,  5000, 16, {5000, false}, true,  true,  false},
};

class LookPacing : public ::testing::TestWithParam<Case> {};

TEST_P(LookPacing, Decides) {
  const Case& c = GetParam();
  const LookDecision decision = decide_look(c.before, c.passes_drawn, c.window_open, c.now_ms, c.frame_ms);
  EXPECT_EQ(decision.pacing.last_frame_ms, c.after.last_frame_ms);
  EXPECT_EQ(decision.pacing.unpresented, c.after.unpresented);
  EXPECT_EQ(decision.present, c.present);
  EXPECT_EQ(decision.gather_keys, c.gather_keys);
  EXPECT_EQ(decision.idle_unless_keys_wait, c.idle_unless_keys_wait);
}

INSTANTIATE_TEST_SUITE_P(Cases, LookPacing, ::testing::ValuesIn(cases),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace gyro

namespace gyro {
namespace {

// The hold at a tempo: the schedule kept from the last look, the passes
// drawn and the clock now, and how long the look waits.
struct HoldCase {
  const char* name;
  TempoSchedule before;
  std::uint32_t passes_per_second;
  std::uint64_t passes;
  std::int64_t now_ms;
  TempoSchedule after;
  std::int64_t wait_ms;
};

void PrintTo(const HoldCase& c, std::ostream* os) { *os << c.name; }

const HoldCase hold_cases[] = {
    // name                                 before             rate   passes  now    after              wait
    {"first_look_starts_the_count",         {false, 0, 0},     1000,  7,      500,   {true, 500, 7},     0},
    {"ahead_waits_until_due",               {true, 1000, 0},   1000,  16,     1004,  {true, 1000, 0},    12},
    {"due_exactly_draws_on",                {true, 1000, 0},   1000,  16,     1016,  {true, 1000, 0},    0},
    {"a_little_behind_catches_up",          {true, 1000, 0},   1000,  16,     1200,  {true, 1000, 0},    0},
    {"far_behind_starts_again",             {true, 1000, 0},   1000,  16,     1267,  {true, 1267, 16},   0},
    // 250 passes a second: 4 passes a frame, and the 10 000th pass due
    // exactly 40 s in, with no rounding added up on the way.
    {"slowest_level_four_passes_a_frame",   {true, 0, 0},      250,   4,      0,     {true, 0, 0},       16},
    {"the_rate_holds_over_a_long_run",      {true, 0, 0},      250,   10000,  39990, {true, 0, 0},       10},
    {"fast_tempo_rounds_down_to_the_ms",    {true, 0, 0},      64000000, 64000000 * 10ull + 63999, 9999,
                                                                                     {true, 0, 0},       1},
    {"a_count_below_the_start_restarts",    {true, 0, 100},    1000,  50,     20,    {true, 20, 50},     0},
};

class TempoHoldAtTheLook : public ::testing::TestWithParam<HoldCase> {};

TEST_P(TempoHoldAtTheLook, WaitsUntilThePassesAreDue) {
  const HoldCase& c = GetParam();
  const TempoHold hold = hold_for_tempo(c.before, c.passes_per_second, c.passes, c.now_ms);
  EXPECT_EQ(hold.schedule.started, c.after.started);
  EXPECT_EQ(hold.schedule.start_ms, c.after.start_ms);
  EXPECT_EQ(hold.schedule.start_passes, c.after.start_passes);
  EXPECT_EQ(hold.wait_ms, c.wait_ms);
}

INSTANTIATE_TEST_SUITE_P(Cases, TempoHoldAtTheLook, ::testing::ValuesIn(hold_cases),
                         [](const ::testing::TestParamInfo<HoldCase>& info) { return info.param.name; });

TEST(PacedLooks, AboutAFramesPassesBetweenTwoLooksNeverMoreThanUnpacedNorNone) {
  struct Case {
    std::uint32_t rate;
    unsigned polls_per_look;
    int frame_ms;
    unsigned expected;
  };
  const Case cases[] = {
      {250, 4096, 16, 4},       {1'000, 4096, 16, 16},     {64'000, 4096, 16, 1024},
      {256'000, 4096, 16, 4096}, {64'000'000, 4096, 16, 4096}, {1, 4096, 16, 1},
      {250, 4096, 0, 1},        {1'000, 1, 16, 1},         {1'000'000'000, 4096, 1000, 4096},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(polls_per_paced_look(c.rate, c.polls_per_look, c.frame_ms), c.expected)
        << c.rate << "/s, " << c.polls_per_look << " polls a look, frame " << c.frame_ms << " ms";
  }
}

}  // namespace
}  // namespace gyro
