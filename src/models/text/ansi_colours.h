#pragma once
// The program's colour numbers, in the old PC's order, as a terminal's
// eight ANSI colours (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta,
// 6 cyan, 7 white, as curses numbers them too) and whether the bright one
// is meant. The text screen and the picture in cells share it. Note that
// the orders differ: the PC's 1 is blue and 4 red, ANSI has them the other
// way round.
namespace gyro {

namespace ansi {
inline constexpr short black = 0;
inline constexpr short red = 1;
inline constexpr short green = 2;
inline constexpr short yellow = 3;
inline constexpr short blue = 4;
inline constexpr short magenta = 5;
inline constexpr short cyan = 6;
inline constexpr short white = 7;
}  // namespace ansi

struct Shade {
  short base;
  bool bright;
};

inline constexpr Shade terminal_shades[16] = {
    {ansi::black, false},    // 0 black
    {ansi::blue, false},     // 1 blue
    {ansi::green, false},    // 2 green
    {ansi::cyan, false},     // 3 cyan
    {ansi::red, false},      // 4 red
    {ansi::magenta, false},  // 5 magenta
    {ansi::yellow, false},   // 6 brown: ANSI's dark yellow
    {ansi::white, false},    // 7 light grey: ANSI's white, not bright
    {ansi::black, true},     // 8 dark grey
    {ansi::blue, true},      // 9 light blue
    {ansi::green, true},     // 10 light green
    {ansi::cyan, true},      // 11 light cyan
    {ansi::red, true},       // 12 light red
    {ansi::magenta, true},   // 13 light magenta
    {ansi::yellow, true},    // 14 yellow
    {ansi::white, true},     // 15 white
};

}  // namespace gyro
