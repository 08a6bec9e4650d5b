#pragma once
// printf's formats into a std::string: one call in place of a chain of
// concatenations, each of which the compiler writes out in full (the web
// page carries every byte of them).
#include <string>

namespace gyro {

std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace gyro
