// Whole numbers as options and addresses give them: digits alone, within
// their bounds, never wrapped past 64 bits.
#include "models/whole_number.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <string_view>

namespace gyro {
namespace {

// 18446744073709551615; one more would wrap to 0 in 64 bits.
constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();

// Both bounds belong to the range, so 5 from 5 to 5 is accepted. An expected nullopt means
// refused, which differs from a value of 0.
struct Case {
  std::string_view text;
  std::uint64_t low;
  std::uint64_t high;
  std::optional<std::uint64_t> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in Case's namespace; without
// it a failing parameter would be shown as raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << "'" << c.text << "' from " << c.low << " to " << c.high; }

class WholeNumber : public ::testing::TestWithParam<Case> {};

TEST_P(WholeNumber, IsReadOrRefused) {
  const Case& c = GetParam();
  EXPECT_EQ(whole_number(c.text, c.low, c.high), c.expected) << "'" << c.text << "'";
}

// Leading zeros are accepted at any length tried, so a limit on the number of digits could not
// stand in for the overflow check. The last text is built with an explicit length of 3, because a
// plain literal would end at its zero byte and read as a valid 1.
INSTANTIATE_TEST_SUITE_P(
    Table, WholeNumber,
    ::testing::Values(Case{"0", 0, 10, 0}, Case{"12", 0, 100, 12}, Case{"007", 0, 10, 7},
                      Case{"00000000000000000000000042", 0, 100, 42},
                      // the bounds, each side
                      Case{"1", 1, 16, 1}, Case{"0", 1, 16, std::nullopt}, Case{"16", 1, 16, 16},
                      Case{"17", 1, 16, std::nullopt}, Case{"1000000000000", 0, 1'000'000'000'000, 1'000'000'000'000},
                      Case{"1000000000001", 0, 1'000'000'000'000, std::nullopt},
                      Case{"9", 0, 5, std::nullopt}, Case{"5", 5, 5, 5},
                      // 64 bits, and one past them that would wrap to 0
                      Case{"18446744073709551615", 0, most, most}, Case{"18446744073709551616", 0, most, std::nullopt},
                      Case{"99999999999999999999999", 0, most, std::nullopt},
                      // anything but digits
                      Case{"", 0, 10, std::nullopt}, Case{"-1", 0, 10, std::nullopt}, Case{"+1", 0, 10, std::nullopt},
                      Case{" 1", 0, 10, std::nullopt}, Case{"1 ", 0, 10, std::nullopt},
                      Case{"1e3", 0, 10000, std::nullopt}, Case{"0x10", 0, 100, std::nullopt},
                      Case{"1/2", 0, 100, std::nullopt},
                      Case{std::string_view{"1\0" "2", 3}, 0, 100, std::nullopt}));

}  // namespace
}  // namespace gyro
