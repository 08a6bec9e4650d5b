/*
 * Builds a saved picture's file name; only blanks are replaced, other characters stay as they are.
 */
#include "models/files/picture_name.h"

#include "models/formatted.h"

namespace gyro {

std::string saved_picture_name(std::string_view line, std::uint64_t passes, unsigned copy) {
  std::string blanks_as_underscores{line};
  for (char& c : blanks_as_underscores) c = c == ' ' ? '_' : c;
  // Gives the count the exact type that %llu expects.
  const unsigned long long count = passes;
  if (copy > 1) return formatted("gyroglyphicon-%s-%llu-%u.png", blanks_as_underscores.c_str(), count, copy);
  return formatted("gyroglyphicon-%s-%llu.png", blanks_as_underscores.c_str(), count);
}

}  // namespace gyro
