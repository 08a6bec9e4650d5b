#include "backends/sdl/still_picture_sleep.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstdint>

#include "backends/posix/signal_actions.h"
#include "backends/posix/signal_watchdog.h"
#include "backends/sdl/x_connection.h"
#include "services/signals.h"

namespace gyro {

int StillPictureSleep::terminal_descriptor() const {
  if (terminal_hung_up_ || !terminal_.descriptor) return -1;
  const int fd = terminal_.descriptor();
  return fd >= 0 ? fd : -1;
}

bool StillPictureSleep::terminal_noted() const { return terminal_.noted && terminal_.noted(); }

// The signals that the terminal and the ending need are let in only while
// asleep, and a note they left just before is seen first, so none is slept
// through.
Wake StillPictureSleep::sleep(int x_fd, int presenter_fd, int timeout_ms) {
  std::array<pollfd, 4> fds{};
  nfds_t n = 0;
  for (const int fd : {x_fd, presenter_fd, terminal_descriptor(), ending_signal_descriptor()}) {
    fds[n++] = pollfd{fd, fd == x_fd ? hangup_events : short{POLLIN}, 0};
  }
  const sigset_t previous = block_on_this_thread({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH});
  Wake wake;
  if (pending_signal() == 0 && !terminal_noted()) {
    timespec limit{timeout_ms / 1000, static_cast<long>(timeout_ms % 1000) * 1000000L};
    if (::ppoll(fds.data(), n, timeout_ms < 0 ? nullptr : &limit, &previous) > 0) {
      wake.display_hung_up = x_fd >= 0 && is_hangup(fds[0].revents);
      wake.display = fds[0].revents != 0 || fds[1].revents != 0;
      if (fds[1].revents != 0) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t got = ::read(presenter_fd, &count, sizeof count);  // emptied, nothing more
      }
      wake.terminal = fds[2].revents != 0;
      // A terminal that hung up stays readable: the look finds it gone.
      if ((fds[2].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) terminal_hung_up_ = true;
    }
  }
  restore_thread_mask(previous);
  return wake;
}

}  // namespace gyro
