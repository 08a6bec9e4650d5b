#pragma once
// What a worker process tells its parent, each message whole on the pipe
// between them: that one of its temporary files was made or is gone, and at
// the end of each line, the line's outcome. Read back from any source of
// bytes, so that a message cut short (a worker killed while writing it) is
// seen as the end it is.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "replay/jobs/parallel.h"

namespace gyro::replay {

struct FileNote {
  std::string temporary;
  // Made; else renamed into place or removed.
  bool exists = false;
};

using WorkerMessage = std::variant<FileNote, LineOutcome>;

std::string encode_message(const FileNote& note);
std::string encode_message(const LineOutcome& outcome);

// Fills size bytes; false when the stream ends first or fails.
using ReadExactly = std::function<bool(void* data, std::size_t size)>;

// The next message; nothing when the stream ended before a whole one, or
// holds what no worker writes.
std::optional<WorkerMessage> read_message(const ReadExactly& read);

}  // namespace gyro::replay
