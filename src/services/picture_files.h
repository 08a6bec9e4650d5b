#pragma once
// Saving the still picture when the user asks for it: s, once the drawing
// has stopped. The key service calls it; the program names the picture
// before drawing and tells what was saved at the end.
#include <cstdint>
#include <string>
#include <vector>

namespace gyro {

// The summary line of the picture on the surface (no line end), for the
// saved file's name; given before drawing.
void name_picture(std::string line);

// Saves the surface as it is now, drawn in `passes` passes, under a new
// name in the current directory; a name already taken gets a number. The
// outcome is noted for the title and for the end.
void save_still_picture(std::uint64_t passes);

// The name the still picture drawn in `passes` passes is saved under first;
// empty before the picture is named.
std::string still_picture_name(std::uint64_t passes);

// What the last save did, for the title: "saved NAME", "not saved: WHY",
// or empty when nothing was saved yet.
const std::string& picture_note();

// Each save of the run, one line each for standard error at the end
// ("saved NAME", "could not save NAME: WHY").
const std::vector<std::string>& picture_reports();

}  // namespace gyro
