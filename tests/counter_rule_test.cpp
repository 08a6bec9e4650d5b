// The counters' rules, which both the careful and the plain moves take: the
// next value after one move, and the next value at which a rule acts, for
// which the plain moves count up without looking.
#include <gtest/gtest.h>

#include <vector>

#include "engine/counter_rule.h"

namespace gyro {
namespace {

struct Next {
  const char* rule;
  CounterRule counter;
  u16 value;
  u16 next;
};

// What the rules give, worked out by hand: the guard above 65000 sets the
// counter back to its start, and the cycle end is then looked at on the
// value the guard left.
TEST(CounterRule, NextValues) {
  const CounterRule three_arms = CounterRule::with_cycle_end(3, 30);
  const CounterRule period_6500 = CounterRule::with_cycle_end(6500, 65000);
  const CounterRule offset_319 = CounterRule::without_cycle_end(319);
  const CounterRule period_65535 = CounterRule::without_cycle_end(65535);
  const CounterRule every_pass_arm_0 = CounterRule::with_cycle_end(3, 3);
  const CounterRule period_0 = CounterRule::with_cycle_end(0, 0);
  const Next cases[] = {
      {"3 arms", three_arms, 3, 4},
      {"3 arms", three_arms, 29, 30},
      {"3 arms", three_arms, 30, 3},
      {"3 arms", three_arms, 31, 32},
      {"3 arms", three_arms, 65000, 65001},
      {"3 arms", three_arms, 65001, 4},
      {"3 arms", three_arms, 65535, 4},
      {"period 6500", period_6500, 64999, 65000},
      {"period 6500", period_6500, 65000, 6500},
      {"period 6500", period_6500, 65001, 6501},
      {"offset, period 319", offset_319, 3190, 3191},
      {"offset, period 319", offset_319, 65001, 320},
      {"offset, period 319", offset_319, 0, 1},
      {"offset, period 65535", period_65535, 65535, 0},
      {"cycle end at the start", every_pass_arm_0, 3, 3},
      {"cycle end at the start", every_pass_arm_0, 65001, 3},
      {"period 0", period_0, 0, 0},
  };
  for (const Next& c : cases) {
    EXPECT_EQ(c.counter.next(c.value), c.next) << c.rule << ", from " << c.value;
  }
}

// For every value: next_event() is the first value, counting up, at which
// a rule acts, and below it next() only counts up by one. Found here by
// walking down from 65535, whichever way next_event() finds it.
TEST(CounterRule, NextEventIsTheFirstValueARuleActsOnFromEveryValue) {
  const CounterRule rules[] = {
      CounterRule::with_cycle_end(1, 10),         CounterRule::with_cycle_end(3, 30),
      CounterRule::with_cycle_end(3, 3),          CounterRule::with_cycle_end(3, 2),
      CounterRule::with_cycle_end(40, 65000),     CounterRule::with_cycle_end(40, 65001),
      CounterRule::with_cycle_end(6500, 65000),   CounterRule::with_cycle_end(6699, 1454),
      CounterRule::with_cycle_end(32857, 890),    CounterRule::with_cycle_end(0, 0),
      CounterRule::with_cycle_end(65535, 65526),  CounterRule::without_cycle_end(319),
      CounterRule::without_cycle_end(65001),      CounterRule::without_cycle_end(0),
  };
  for (const CounterRule& rule : rules) {
    SCOPED_TRACE(::testing::Message() << "start " << rule.start());
    std::vector<u16> first_acting(65536);
    for (int value = 65535; value >= 0; --value) {
      const auto v = static_cast<u16>(value);
      first_acting[v] = rule.acts_at(v) ? v : first_acting[v + 1u];
      if (!rule.acts_at(v)) {
        ASSERT_EQ(rule.next(v), v + 1) << "from " << value;
      }
    }
    for (int value = 0; value <= 65535; ++value) {
      const auto v = static_cast<u16>(value);
      ASSERT_EQ(rule.next_event(v), first_acting[v]) << "from " << value;
    }
  }
}

}  // namespace
}  // namespace gyro
