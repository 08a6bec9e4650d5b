#pragma once
// The process's own standard streams.
#include <memory>

#include "services/backends.h"

namespace gyro {

std::unique_ptr<StandardStreams> make_posix_streams();
// Standard input, output or error closed at start gets /dev/null, opened for
// reading, so that no other file (the X connection) takes its number: input
// then ends at once and a write there fails. First thing in main.
void fill_closed_standard_descriptors();

}  // namespace gyro
