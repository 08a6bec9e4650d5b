#pragma once
// All of a text to a descriptor that may take it in parts: the one loop for
// every writer (the terminal's text and picture, the standard streams, the
// replay tool's pipes), the ways they differ given as rules.
// Async-signal-safe when the rules have no give_up.
#include <atomic>
#include <cstddef>
#include <functional>
#include <limits>
#include <string_view>

namespace gyro {

// Lets a signal handler stop another thread's writes and know that none is
// under way, so that what the handler writes next follows the last of them.
// Lock-free, so a handler may use it.
class WriteGate {
 public:
  // The writing thread, around each write call: false once closed, and then
  // no write follows.
  bool enter();
  void leave() { writing_.store(false); }
  // The writing thread, when it may write again.
  void open() { open_.store(true); }
  bool is_open() const { return open_.load(); }
  // Closes it, then waits up to wait_ms for a write under way to end. True
  // when it was open. Async-signal-safe.
  bool close_and_wait(int wait_ms);

 private:
  std::atomic<bool> open_{true};
  std::atomic<bool> writing_{false};
};
static_assert(std::atomic<bool>::is_always_lock_free);

struct WriteRules {
  // The most one write call is given: between pieces the gate is passed
  // again.
  std::size_t piece = std::numeric_limits<std::size_t>::max();
  // Passed around each write call; once closed, the rest is given up.
  WriteGate* gate = nullptr;
  // Asked after a signal interrupted a write, and between waits for room:
  // true gives the rest up. None: an interruption only restarts the write.
  std::function<bool()> give_up;
  // A non-blocking descriptor that takes nothing for now: how long to wait
  // for room in all, in milliseconds; negative: as long as it takes.
  int room_wait_ms = -1;
};

struct Written {
  std::size_t bytes = 0;
  // 0 when all was written; else the errno of the failed write, EINTR or
  // EAGAIN for an interruption or a wait given up, ECANCELED for a closed
  // gate, EIO for a write that took nothing.
  int error = 0;
  bool whole() const { return error == 0; }
};

Written write_all(int fd, std::string_view text, const WriteRules& rules = {});

// For the short reset that gives a terminal back, on a non-blocking
// descriptor: written at once if the terminal takes it; if not, what it was
// sent and has not read (the rest of a picture) is given up, output held by
// Ctrl-S let go as the keys that end a program let it go, and the terminal
// given up to wait_ms to take it. Async-signal-safe.
Written write_past_stall(int fd, std::string_view text, int wait_ms);

}  // namespace gyro
