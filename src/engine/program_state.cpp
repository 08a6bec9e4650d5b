/*
 * Clears the global state and later derives values from the open surface; xnum, ynum and num_arms
 * must be set in between, as the first two are divisors.
 */
#include "engine/program_state.h"

#include "engine/arm_table.h"
#include "engine/parameters.h"
#include "services/graphics.h"

namespace gyro {

void reset_program_state() {
  picture = PictureParameters{};
  arms = ArmTable{};
}

void derive_from_surface() {
  picture.maxx = getmaxx();
  picture.maxy = getmaxy();
  picture.maxcolor = getmaxcolor();
  picture.x_origin = div16(picture.maxx, picture.xnum);
  picture.y_origin = div16(picture.maxy, picture.ynum);
  arms.num = as_unsigned(picture.num_arms);
}

}  // namespace gyro
