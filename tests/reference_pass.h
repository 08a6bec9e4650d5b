#pragma once
// The stepping loop's pass written straight from its rules, as a plain loop
// over a state of its own: no offset tables, no runs of passes, no carried
// remainders, the cosine and sine on every pass. Tests hold the engine to
// it; nothing here comes from the engine's code.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace gyro::testing {

// The low 16 bits, read as signed or unsigned: the program's arithmetic.
constexpr std::int16_t low16(long v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }
constexpr std::uint16_t ulow16(long v) { return static_cast<std::uint16_t>(v); }

struct ReferenceOffset {
  std::int16_t dx;
  std::int16_t dy;
};

// Where step n of an arm puts its end point relative to its pivot (dy
// upward). The angle: 360 / period (signed) times n + 1, a 16-bit sum; in
// radians by 3.14159 / 180; each product truncated toward zero.
inline ReferenceOffset reference_offset(std::int16_t radius, std::int16_t period, std::int16_t n) {
  const double angle = (360.0 / period) * low16(n + 1);
  const double theta = angle * 3.14159 / 180.0;
  return {low16(static_cast<long>(radius * std::cos(theta))), low16(static_cast<long>(radius * std::sin(theta)))};
}

// The colour of arm i: folded into 1..maxcolor, the largest avoided on a
// background of the largest.
inline std::int16_t reference_color(int i, std::int16_t maxcolor, std::int16_t bkcolor) {
  int color = i;
  while (color > maxcolor) color -= maxcolor;
  if (color == 0) return 1;
  if (color == maxcolor && bkcolor == maxcolor) return static_cast<std::int16_t>(maxcolor - 1);
  return static_cast<std::int16_t>(color);
}

struct ReferencePlot {
  int arm;
  std::int16_t x;
  std::int16_t y;
  std::int16_t color;
};

struct ReferenceChain {
  // What the passes read and never change.
  int num_arms = 1;
  bool offset_mode = false;
  std::int16_t offset = 0;
  std::int16_t x_origin = 319;
  std::int16_t y_origin = 239;
  std::int16_t maxcolor = 15;
  std::int16_t bkcolor = 0;
  std::array<std::int16_t, 40> count{};
  std::array<std::int16_t, 40> radius{};
  // What they change.
  std::uint16_t num = 0;
  std::array<std::uint16_t, 40> count_num{};
  std::array<std::int16_t, 40> n{};
  std::array<std::int16_t, 40> x{};
  std::array<std::int16_t, 40> y{};

  // One pass, its poll left out: returns what it plots.
  ReferencePlot pass() {
    // Choose the arm.
    const int i = num % num_arms;
    const std::uint16_t period = ulow16(count[i]);
    // The step within the revolution, from the counter before it advances.
    // With a period of 0 there is no step: the arm keeps it and stays on
    // its pivot (the engine's answer to what the rules leave open).
    if (period != 0) n[i] = low16(count_num[i] % period);
    // The guards.
    if (count_num[i] > 65000) count_num[i] = period;
    if (num > 65000) num = ulow16(num_arms);
    // The advance.
    if (!offset_mode) {
      num = num == ulow16(10 * num_arms) ? ulow16(num_arms) : ulow16(num + 1);
      count_num[i] = count_num[i] == ulow16(10 * count[i]) ? period : ulow16(count_num[i] + 1);
    } else {
      num = num == ulow16(10 * num_arms + offset) ? ulow16(num_arms) : ulow16(num + 1);
      count_num[i] = ulow16(count_num[i] + 1);
    }
    // The end point.
    const ReferenceOffset offset_of_step =
        period == 0 ? ReferenceOffset{0, 0} : reference_offset(radius[i], count[i], n[i]);
    const std::int16_t pivot_x = i == 0 ? x_origin : x[i - 1];
    const std::int16_t pivot_y = i == 0 ? y_origin : y[i - 1];
    x[i] = low16(pivot_x + offset_of_step.dx);
    y[i] = low16(pivot_y - offset_of_step.dy);
    return {i, x[i], y[i], reference_color(i, maxcolor, bkcolor)};
  }
};

// The reference at the state of an arm table and picture parameters laid
// out as the program's (fields of the same names).
template <typename Table, typename Parameters>
ReferenceChain reference_from(const Table& table, const Parameters& parameters) {
  ReferenceChain chain;
  chain.num_arms = parameters.num_arms;
  chain.offset_mode = parameters.ch == 'y' || parameters.ch == 'Y';
  chain.offset = chain.offset_mode ? parameters.offset : std::int16_t{0};
  chain.x_origin = parameters.x_origin;
  chain.y_origin = parameters.y_origin;
  chain.maxcolor = parameters.maxcolor;
  chain.bkcolor = parameters.bkcolor;
  for (std::size_t k = 0; k < 40; ++k) {
    chain.count[k] = table.count[k];
    chain.radius[k] = table.radius[k];
    chain.count_num[k] = table.count_num[k];
    chain.n[k] = table.n[k];
    chain.x[k] = table.x[k];
    chain.y[k] = table.y[k];
  }
  chain.num = table.num;
  return chain;
}

// A 640 x 480 picture of colour numbers; points off it are dropped.
struct ReferencePicture {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(640 * 480, 0);
  void plot(const ReferencePlot& p) {
    if (p.x >= 0 && p.x < 640 && p.y >= 0 && p.y < 480) {
      pixels[static_cast<std::size_t>(p.y) * 640 + static_cast<std::size_t>(p.x)] = static_cast<std::uint8_t>(p.color);
    }
  }
};

}  // namespace gyro::testing
