#pragma once
// The name a saved picture gets: what draws it again, the summary line and
// the pass count, readable in a file listing.
#include <cstdint>
#include <string>
#include <string_view>

namespace gyro {

// gyroglyphicon-LINE-N.png, the line's blanks as '_'; copy 2 and on, for
// a name already taken, with -2, -3... before ".png".
std::string saved_picture_name(std::string_view line, std::uint64_t passes, unsigned copy = 1);

}  // namespace gyro
