/*
 * Joins a line, its spaces turned to underscores, with the pass count and, from the second copy
 * on, the copy number.
 */
#include "models/picture_name.h"

namespace gyro {

std::string saved_picture_name(std::string_view line, std::uint64_t passes, unsigned copy) {
  std::string name = "gyroglyphicon-";
  for (const char c : line) name += c == ' ' ? '_' : c;
  name += "-" + std::to_string(passes);
  if (copy > 1) name += "-" + std::to_string(copy);
  return name + ".png";
}

}  // namespace gyro
