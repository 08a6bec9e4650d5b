// The window's title: the count at most every 250 ms while drawing runs, at
// once when it stops, and never the same text twice.
#include "backends/sdl/window_title.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace gyro {
namespace {

PassCount counted(std::uint64_t passes, bool stopped) {
  PassCount count;
  count.passes = passes;
  count.stopped = stopped;
  count.tempo = Tempo::per_second(1'000);
  return count;
}

// An empty title means that due() must offer no change at that time.
struct TitleStep {
  std::uint64_t now_ms;
  PassCount count;
  std::optional<std::string> title;  // the one set then, if any
};

TEST(WindowTitle, CountsAtMostEveryQuarterSecondAndStopsAtOnce) {
  PassCount count;
  // The callback reads count by reference, so each assignment in the loop below is what the title
  // sees at its next due().
  WindowTitle title{[&] { return count; }};
  // The first title is set at 1000, so 1249 is 1 ms too early and 1250 is just due. The stop at
  // 1300 shows after only 50 ms. At 2000 the interval has long passed, but the text is unchanged,
  // so nothing is set.
  const TitleStep steps[] = {
      {1000, counted(10, false), "GYROGLYPHICON \u2014 10 passes \u2014 1 k/s (\u2212/+) \u2014 Esc stops"},
      {1249, counted(20, false), std::nullopt},
      {1250, counted(2000, false), "GYROGLYPHICON \u2014 2,000 passes \u2014 1 k/s (\u2212/+) \u2014 Esc stops"},
      {1300, counted(2025, true), "GYROGLYPHICON \u2014 stopped at 2,025 passes \u2014 s saves \u2014 Esc closes"},
      {1400, counted(2025, true), std::nullopt},
      {2000, counted(2025, true), std::nullopt},
  };
  for (const TitleStep& step : steps) {
    count = step.count;
    std::optional<TitleChange> change = title.due(step.now_ms);
    ASSERT_EQ(change.has_value(), step.title.has_value()) << "at " << step.now_ms << " ms";
    if (!change) continue;
    EXPECT_EQ(change->text, *step.title) << "at " << step.now_ms << " ms";
    // Only a change reported here counts as set: the refused row at 1249 does not restart the
    // wait.
    title.shown(std::move(*change), step.now_ms);
  }
}

TEST(WindowTitle, WithoutACountTheTitleStays) {
  const WindowTitle title{nullptr};
  EXPECT_FALSE(title.due(1000).has_value());
}

TEST(WindowTitle, ANewWindowIsTitledAgain) {
  PassCount count = counted(10, true);
  WindowTitle title{[&] { return count; }};
  std::optional<TitleChange> change = title.due(1000);
  ASSERT_TRUE(change.has_value());
  title.shown(std::move(*change), 1000);
  // The count has not changed, so without this the title at 2000 would be the same text and be
  // held back.
  title.forget();
  EXPECT_TRUE(title.due(2000).has_value());
}

}  // namespace
}  // namespace gyro
