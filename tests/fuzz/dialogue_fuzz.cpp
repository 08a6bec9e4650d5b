// libFuzzer target: arbitrary bytes as the answers to the whole dialogue,
// piped in and typed at the terminal, up to a few passes of drawing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz/dialogue_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes{reinterpret_cast<const char*>(data), size};
  for (const auto way : {gyro::fuzzing::Way::piped, gyro::fuzzing::Way::typed}) {
    const std::string fault = gyro::fuzzing::fault_of_run(bytes, way);
    if (!fault.empty()) {
      std::fprintf(stderr, "%s: %s\n", way == gyro::fuzzing::Way::piped ? "piped" : "typed", fault.c_str());
      std::abort();
    }
  }
  return 0;
}
