#pragma once
// The title the picture carries while it is up, in the window's title bar or
// the terminal's: how many passes it has, the tempo and its keys while
// drawing, and what s and Esc do next.
#include <cstdint>
#include <string>
#include <string_view>

#include "models/tempo.h"

namespace gyro {

// Once stopped, note says what s did ("saved NAME"); empty: that s saves.
std::string picture_title(std::uint64_t passes, bool stopped, Tempo tempo = {}, std::string_view note = {});
// The same without the program's name, for the terminal's bottom row and
// the web page.
std::string picture_status(std::uint64_t passes, bool stopped, Tempo tempo = {}, std::string_view note = {});

}  // namespace gyro
