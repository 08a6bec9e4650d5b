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
