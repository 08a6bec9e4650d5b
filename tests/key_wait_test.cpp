/*
 * Checks the two calculations behind waiting for a key on plain numbers, with no real clock: a
 * timeout becomes a deadline, then the deadline and a pending ESC limit each sleep.
 */
#include "models/keys/key_wait.h"

#include <gtest/gtest.h>

#include <optional>

namespace gyro {
namespace {

TEST(KeyDeadline, NoneForANegativeTimeout) {
  EXPECT_EQ(key_deadline(1000, -1), std::nullopt);
  // A zero timeout is a deadline already reached, not an unlimited wait.
  EXPECT_EQ(key_deadline(1000, 0), 1000);
  EXPECT_EQ(key_deadline(1000, 250), 1250);
}

struct SleepCase {
  const char* name;
  std::int64_t now;
  std::optional<std::int64_t> deadline;
  std::optional<std::int64_t> escape_due;
  // Empty means the wait is over; 0 means going on without sleeping, as for an ESC due at 960 when
  // it is already 1000.
  std::optional<std::int64_t> sleep;
};

TEST(KeySleep, TheShortestOfTheLimitsOrNoneOnceTheDeadlineCame) {
  // With both limits set the nearer one counts: at 1000, limits of 1100 and 1025 leave 100 and 25,
  // so the sleep is 25.
  const SleepCase cases[] = {
      {"no limit sleeps the longest", 1000, std::nullopt, std::nullopt, 200},
      {"a far deadline sleeps the longest", 1000, 5000, std::nullopt, 200},
      {"a near deadline cuts the sleep", 1000, 1030, std::nullopt, 30},
      {"the deadline itself ends the wait", 1000, 1000, std::nullopt, std::nullopt},
      {"a passed deadline ends the wait", 1000, 990, std::nullopt, std::nullopt},
      {"the deadline ends it even with an ESC pending", 1000, 1000, 1040, std::nullopt},
      {"a pending ESC cuts an unlimited wait", 1000, std::nullopt, 1040, 40},
      {"a pending ESC before the deadline", 1000, 1100, 1025, 25},
      {"a deadline before the pending ESC", 1000, 1010, 1040, 10},
      {"an overdue ESC does not sleep at all", 1000, std::nullopt, 960, 0},
      {"an ESC due after the longest sleep", 1000, std::nullopt, 1500, 200},
  };
  for (const SleepCase& c : cases) EXPECT_EQ(key_sleep_ms(c.now, c.deadline, c.escape_due), c.sleep) << c.name;
}

}  // namespace
}  // namespace gyro
