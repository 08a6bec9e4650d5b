#pragma once
// The engine's state as a whole: the picture parameters and the arm table.
namespace gyro {

// Empties the picture parameters and the arm table, as at program start.
void reset_program_state();
// Once the surface is open: its size and largest colour, the centre that
// xnum and ynum place on it, and the visit counter at its start.
void derive_from_surface();

}  // namespace gyro
