#include "backends/posix/write_all.h"

#include <poll.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace gyro {
namespace {

// A wait for room is cut in slices, so that give_up is asked this often.
constexpr int room_slice_ms = 100;

// clock_gettime, not std::chrono: a handler may call this.
std::int64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

bool gives_up(const WriteRules& rules) { return rules.give_up && rules.give_up(); }

// Waits for the descriptor to take more. False when the rules say to stop
// waiting: their bound passed, or give_up.
bool wait_for_room(int fd, const WriteRules& rules, std::int64_t deadline_ms) {
  for (;;) {
    int slice = room_slice_ms;
    if (rules.room_wait_ms >= 0) {
      const std::int64_t left = deadline_ms - monotonic_ms();
      if (left <= 0) return false;
      slice = static_cast<int>(std::min<std::int64_t>(left, room_slice_ms));
    }
    pollfd out{fd, POLLOUT, 0};
    const int ready = poll(&out, 1, slice);
    if (ready > 0) return true;
    if (gives_up(rules)) return false;
  }
}

// Once the text is partly written, one more call: the gate passed around it.
ssize_t write_piece(int fd, std::string_view text, const WriteRules& rules, bool& gate_closed) {
  if (rules.gate != nullptr && !rules.gate->enter()) {
    gate_closed = true;
    return -1;
  }
  const ssize_t written = write(fd, text.data(), std::min(text.size(), rules.piece));
  const int saved_errno = errno;
  if (rules.gate != nullptr) rules.gate->leave();
  errno = saved_errno;
  return written;
}

// Lets output go that a Ctrl-S (XOFF) held: turning IXON off does, as the
// kernel does itself on the keys that end a program; then the modes as they
// were.
void let_held_output_go(int fd) {
  termios modes{};
  if (tcgetattr(fd, &modes) != 0 || (modes.c_iflag & IXON) == 0) return;
  termios without_flow_control = modes;
  without_flow_control.c_iflag &= ~static_cast<tcflag_t>(IXON);
  if (tcsetattr(fd, TCSANOW, &without_flow_control) == 0) tcsetattr(fd, TCSANOW, &modes);
}

}  // namespace

bool WriteGate::enter() {
  writing_.store(true);
  if (open_.load()) return true;
  writing_.store(false);
  return false;
}

bool WriteGate::close_and_wait(int wait_ms) {
  const bool was_open = open_.exchange(false);
  // Each side stores its flag before it reads the other's (sequentially
  // consistent): either the writer sees the gate closed, or this sees its
  // write under way and waits for it.
  const timespec pause{0, 1000000};
  for (int waited = 0; writing_.load() && waited < wait_ms; ++waited) nanosleep(&pause, nullptr);
  return was_open;
}

Written write_all(int fd, std::string_view text, const WriteRules& rules) {
  Written done;
  const std::int64_t deadline_ms = rules.room_wait_ms > 0 ? monotonic_ms() + rules.room_wait_ms : 0;
  while (done.bytes < text.size()) {
    bool gate_closed = false;
    const ssize_t written = write_piece(fd, text.substr(done.bytes), rules, gate_closed);
    if (gate_closed) {
      done.error = ECANCELED;
      return done;
    }
    if (written > 0) {
      done.bytes += static_cast<std::size_t>(written);
      continue;
    }
    if (written == 0) {
      done.error = EIO;
      return done;
    }
    const int error = errno;
    if (error == EINTR && !gives_up(rules)) continue;
    if ((error == EAGAIN || error == EWOULDBLOCK) && rules.room_wait_ms != 0 && wait_for_room(fd, rules, deadline_ms)) {
      continue;
    }
    done.error = error;
    return done;
  }
  return done;
}

Written write_past_stall(int fd, std::string_view text, int wait_ms) {
  WriteRules at_once;
  at_once.room_wait_ms = 0;
  const Written first = write_all(fd, text, at_once);
  if (first.error != EAGAIN && first.error != EWOULDBLOCK) return first;
  // All of it again: the part written is given up with the rest.
  tcflush(fd, TCOFLUSH);
  let_held_output_go(fd);
  WriteRules bounded;
  bounded.room_wait_ms = wait_ms;
  return write_all(fd, text, bounded);
}

}  // namespace gyro
