#include "models/display/picture_title.h"

namespace gyro {

std::string picture_title(std::uint64_t passes, bool stopped) {
  const std::string count = std::to_string(passes);
  return stopped ? "GYROGLYPHICON \u2014 stopped at " + count + " passes \u2014 Esc closes"
                 : "GYROGLYPHICON \u2014 " + count + " passes \u2014 Esc stops";
}

}  // namespace gyro
