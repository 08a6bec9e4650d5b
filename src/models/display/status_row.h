#pragma once
// The picture's title on the terminal's bottom row, for terminals that cut
// a long title short or show none (tmux and screen, the Linux console):
// the count, the tempo and the keys stay in view under the picture.
#include <string>
#include <string_view>

namespace gyro {

// The bytes that write text on row `row` (1-based) of a terminal `columns`
// wide, in the text screen's colours (light grey on black), the rest of the
// row cleared; cut to the width, counting each UTF-8 character as one
// column. The cursor is left where it was.
std::string status_row_bytes(std::string_view text, int columns, int row);

}  // namespace gyro
