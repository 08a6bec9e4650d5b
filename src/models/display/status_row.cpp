#include "models/display/status_row.h"

namespace gyro {
namespace {

// A UTF-8 continuation byte starts no character of its own.
bool starts_a_character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

std::string_view cut_to_columns(std::string_view text, int columns) {
  int shown = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (starts_a_character(text[i]) && shown++ == columns) return text.substr(0, i);
  }
  return text;
}

}  // namespace

std::string status_row_bytes(std::string_view text, int columns, int row) {
  if (columns <= 0 || row <= 0) return {};
  // Save the cursor, write, clear to the row's end in the same colours,
  // and come back.
  return "\x1b" "7\x1b[" + std::to_string(row) + ";1H\x1b[0;37;40m" + std::string{cut_to_columns(text, columns)} +
         "\x1b[K\x1b[0m\x1b" "8";
}

}  // namespace gyro
