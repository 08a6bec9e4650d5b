// The tempo's levels, its keys, what --tempo takes and how the title writes
// it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "models/tempo.h"

namespace gyro {
namespace {

// Checks the tempo as a plain value, with no clock and no drawing: stepping between levels,
// mapping keys to steps, parsing the option's text and writing a rate for the title. Rates are
// compared through passes_per_second(), where 0 stands for unpaced, and this helper builds the
// paced ones.
Tempo at(std::uint32_t passes) { return Tempo::per_second(passes); }

TEST(Tempo, FasterClimbsTheLevelsToUnpacedAndSlowerComesBack) {
  const std::vector<std::uint32_t> expected = {250,       1'000,     4'000,      16'000,     64'000,
                                               256'000,   1'000'000, 4'000'000,  16'000'000, 64'000'000};
  std::vector<std::uint32_t> up;
  // Unpaced ends the loop and so is not in the list; the step from the last level to it is checked
  // below.
  for (Tempo t = at(250); t.paced(); t = t.faster()) up.push_back(t.passes_per_second());
  EXPECT_EQ(up, expected);
  EXPECT_EQ(at(64'000'000).faster(), Tempo::unpaced());
  EXPECT_EQ(Tempo::unpaced().faster(), Tempo::unpaced());

  std::vector<std::uint32_t> down;
  Tempo t = Tempo::unpaced().slower();
  // Starts at 64,000,000, one step below unpaced, and the tenth value is 250, so the list is the
  // climb read backwards.
  for (int i = 0; i < 10; ++i, t = t.slower()) down.push_back(t.passes_per_second());
  EXPECT_EQ(down, std::vector<std::uint32_t>(expected.rbegin(), expected.rend()));
  EXPECT_EQ(at(250).slower(), at(250)) << "the slowest level stays";
}

TEST(Tempo, ARateBetweenLevelsStepsToTheNeighbouringLevels) {
  struct Case {
    std::uint32_t rate;
    std::uint32_t faster;  // 0: unpaced
    std::uint32_t slower;
  };
  // A rate under the lowest level has nothing slower and stays as it is, 1 at 1 and 100 at 100,
  // while one over the highest goes up to unpaced and down to 64,000,000.
  const Case cases[] = {
      {2'500, 4'000, 1'000},
      {1, 250, 1},
      {100, 250, 100},
      {64'000'001, 0, 64'000'000},
      {1'000'000'000, 0, 64'000'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(at(c.rate).faster().passes_per_second(), c.faster) << c.rate;
    EXPECT_EQ(at(c.rate).slower().passes_per_second(), c.slower) << c.rate;
  }
}

TEST(Tempo, OnlyMinusPlusAndEqualsAreTempoKeys) {
  EXPECT_EQ(tempo_step_of('-'), TempoStep::slower);
  EXPECT_EQ(tempo_step_of('+'), TempoStep::faster);
  EXPECT_EQ(tempo_step_of('='), TempoStep::faster);
  // The last three carry an ASCII minus or plus in their low byte (0x2D, 0x2B) and still are no
  // tempo keys: the whole 16-bit value has to match.
  for (const u16 other : {u16{'_'}, u16{'s'}, u16{'0'}, u16{0x011B}, u16{0x0C2D}, u16{0x4E2B}, u16{0x902B}}) {
    EXPECT_EQ(tempo_step_of(other), std::nullopt) << std::hex << other;
  }
}

TEST(Tempo, TheOptionTakesWholeRatesWithKOrMAndUnpaced) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> rate;  // 0: unpaced
  };
  // The limit of 1,000,000,000 applies with the suffix multiplied in: 1000M is just taken and
  // 1001M refused. The case of a suffix counts, so 4k is taken and 4K is not.
  const Case cases[] = {
      {"unpaced", 0},
      {"250", 250},
      {"1", 1},
      {"4k", 4'000},
      {"16M", 16'000'000},
      {"2500", 2'500},
      {"1000000000", 1'000'000'000},
      {"1000M", 1'000'000'000},
      {"1001M", std::nullopt},
      {"1000000001", std::nullopt},
      {"99999999999", std::nullopt},
      {"0", std::nullopt},
      {"0k", std::nullopt},
      {"", std::nullopt},
      {"k", std::nullopt},
      {"-5", std::nullopt},
      {"+5", std::nullopt},
      {"4 k", std::nullopt},
      {"4K", std::nullopt},
      {"4kk", std::nullopt},
      {"1.5k", std::nullopt},
      {"Unpaced", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<Tempo> parsed = parse_tempo(c.text);
    ASSERT_EQ(parsed.has_value(), c.rate.has_value()) << '"' << c.text << '"';
    if (parsed) {
      EXPECT_EQ(parsed->passes_per_second(), *c.rate) << '"' << c.text << '"';
    }
  }
}

TEST(Tempo, TheTitleWritesTheRateShortAndCountsWithSeparators) {
  EXPECT_EQ(tempo_text(Tempo::unpaced()), "unpaced");
  EXPECT_EQ(tempo_text(at(250)), "250/s");
  EXPECT_EQ(tempo_text(at(4'000)), "4 k/s");
  EXPECT_EQ(tempo_text(at(256'000)), "256 k/s");
  EXPECT_EQ(tempo_text(at(64'000'000)), "64 M/s");
  // 2,500 is no whole number of thousands, so it is written out without the k.
  EXPECT_EQ(tempo_text(at(2'500)), "2,500/s");
  EXPECT_EQ(tempo_text(at(1'000'000'000)), "1,000 M/s");

  EXPECT_EQ(with_thousands(0), "0");
  EXPECT_EQ(with_thousands(999), "999");
  EXPECT_EQ(with_thousands(1'000), "1,000");
  EXPECT_EQ(with_thousands(12'345), "12,345");
  EXPECT_EQ(with_thousands(100'000), "100,000");
  EXPECT_EQ(with_thousands(1'234'567'890'123), "1,234,567,890,123");
}

}  // namespace
}  // namespace gyro
