/*
 * Writes messages to the error stream and answers to the output stream, and gives the callers the
 * result, status and signal, that the run is to end with.
 */
#include "replay/messages.h"

#include <cerrno>
#include <cstring>

#include "services/signals.h"

namespace gyro::replay {

void Messages::say(const std::string& text) const {
  err_ << tool_name << ": line " << line_number_ << ": " << text << '\n' << std::flush;
}

void report_settling(const Messages& messages, const Settling& settling) {
  if (settling.settled) {
    messages.say("the picture stopped changing after " + std::to_string(settling.passes) + " passes");
  } else {
    messages.say("drew " + std::to_string(settling.passes) + " passes, the most without --passes; colours were " +
                 "still changing; the last new pixel came after " + std::to_string(settling.last_growth) + " passes");
  }
}

ToolResult bad_input(const Environment& environment, const std::string& message) {
  *environment.err << tool_name << ": " << message << '\n';
  return {exit_status::bad_input, 0};
}

ToolResult print_answer(const Environment& environment, const std::string& text) {
  // Cleared so that an error left by an earlier call is not given as the reason when the stream
  // fails without setting errno.
  errno = 0;
  *environment.out << text << std::flush;
  if (*environment.out) return {};
  // Kept before the message is written, as that output may change errno.
  const int error = errno;
  *environment.err << tool_name << ": cannot write to standard output"
                   << (error != 0 ? std::string{": "} + std::strerror(error) : std::string{}) << '\n';
  return {exit_status::failed, 0};
}

ToolResult ended_by_signal() { return {exit_status_of_signal(pending_signal()), pending_signal()}; }

}  // namespace gyro::replay
