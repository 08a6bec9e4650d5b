#pragma once
// The picture parameters: the dialogue and the driver write them, the arm
// chain and the summary line read them. Plain global state, as the program
// has one picture per run.
#include "models/int16.h"

namespace gyro {

struct PictureParameters {
  // Asked by the dialogue.
  i16 detail = 0;
  char ch = 0;
  i16 offset = 0;
  i16 xnum = 0;
  i16 ynum = 0;
  i16 max_arms = 0;
  i16 min_arms = 0;
  i16 minradius = 0;
  i16 maxradius = 0;
  i16 bkcolor = 0;
  // Drawn by the dialogue.
  i16 num_arms = 0;
  // Derived once the surface is open.
  i16 maxx = 0;
  i16 maxy = 0;
  i16 maxcolor = 0;
  i16 x_origin = 0;
  i16 y_origin = 0;
};

inline PictureParameters picture;

constexpr bool is_offset_mode(char ch) { return ch == 'Y' || ch == 'y'; }
constexpr bool is_mode_answer(char ch) { return ch == 'Y' || ch == 'y' || ch == 'N' || ch == 'n'; }

}  // namespace gyro
