#include "backends/terminal/terminal_query.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "backends/posix/write_all.h"
#include "services/signals.h"

namespace gyro {
namespace {

// Every terminal answers the device attributes, which end the round at once,
// so this limit is only waited out on one that never answers. It is long
// because a late answer costs the picture: a terminal slowed by a loaded
// machine or reached over a slow link, its answer missed, gets the cells.
constexpr int query_limit_ms = 2000;

}  // namespace

Probe ask_terminal(int fd, Terminal* keys, bool kitty_query_too) {
  termios before{};
  const bool have_modes = tcgetattr(fd, &before) == 0;
  if (have_modes) {
    // Answers come unechoed and at once, not when a line ends.
    termios quiet = before;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    quiet.c_cc[VMIN] = 0;
    quiet.c_cc[VTIME] = 0;
    tcsetattr(fd, TCSANOW, &quiet);
  }
  ReplyScanner scanner;
  const std::string query = (kitty_query_too ? std::string{kitty_query} : "") + std::string{size_and_attributes_query};
  WriteRules rules;
  rules.room_wait_ms = query_limit_ms;
  rules.give_up = [] { return pending_signal() != 0; };
  if (write_all(fd, query, rules).whole()) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(query_limit_ms);
    while (!scanner.finished()) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) break;
      pollfd input{fd, POLLIN, 0};
      const int ready = poll(&input, 1, static_cast<int>(left));
      if (ready < 0 && errno == EINTR) continue;
      if (ready <= 0 || (input.revents & POLLIN) == 0) break;
      char bytes[512];
      const ssize_t got = read(fd, bytes, sizeof bytes);
      if (got <= 0) break;
      scanner.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
    }
  }
  if (have_modes) tcsetattr(fd, TCSANOW, &before);
  if (keys != nullptr) keys->give_back_input(scanner.take_other_bytes());
  return {scanner.answers(), scanner.text_area()};
}

}  // namespace gyro
