#pragma once
// The title the picture carries while it is up, in the window's title bar or
// the terminal's: how many passes it has, and what Esc does next.
#include <cstdint>
#include <string>

namespace gyro {

std::string picture_title(std::uint64_t passes, bool stopped);

}  // namespace gyro
