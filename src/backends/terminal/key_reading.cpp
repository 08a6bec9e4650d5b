#include "backends/terminal/key_reading.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "models/keys/key_wait.h"
#include "services/signals.h"

namespace gyro {
namespace {

// How long a lone ESC waits for the rest of a sequence. A terminal sends a
// key's sequence in one write, so its bytes arrive together; a person cannot
// type ESC and then another key this fast.
constexpr int escape_wait_ms = 40;
// Keys read but not yet taken; more stay in the terminal's own buffer.
constexpr std::size_t queue_limit = 4096;

std::int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void KeyReader::queue(const ParsedKeys& keys) {
  for (const u16 key : keys) queue_.push_back(key);
}

u16 KeyReader::take() {
  const u16 key = queue_.front();
  queue_.pop_front();
  return key;
}

void KeyReader::settle_escape_if_due() {
  if (parser_.pending() && now_ms() - last_byte_ms_ >= escape_wait_ms) queue(parser_.timeout());
}

void KeyReader::read_now(int fd) {
  if (gone_) return;
  read_available(fd);
  settle_escape_if_due();
}

// Poll first, as the descriptor stays blocking for ncurses' writes.
void KeyReader::read_available(int fd) {
  unsigned char bytes[256];
  // Each byte completes at most two keys.
  while (!gone_ && queue_.size() + 2 * sizeof bytes <= queue_limit) {
    pollfd input{fd, POLLIN, 0};
    if (poll(&input, 1, 0) <= 0) return;
    if (input.revents & POLLNVAL) {
      gone_ = true;
      break;
    }
    const ssize_t got = read(fd, bytes, sizeof bytes);
    if (got > 0) {
      last_byte_ms_ = now_ms();
      for (ssize_t i = 0; i < got; ++i) queue(parser_.feed(bytes[i]));
      continue;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
    // End of file, or EIO after a hang-up.
    gone_ = true;
  }
  // Nothing more will settle a held ESC.
  if (gone_) queue(parser_.timeout());
}

std::optional<u16> KeyReader::wait(int fd, int timeout_ms, const sigset_t& let_in,
                                   const std::function<void()>& after_signal) {
  const std::optional<std::int64_t> deadline = key_deadline(now_ms(), timeout_ms);
  for (;;) {
    read_available(fd);
    settle_escape_if_due();
    if (!queue_.empty()) return take();
    if (gone_ || pending_signal() != 0) return std::nullopt;

    std::optional<std::int64_t> escape_due;
    if (parser_.pending()) escape_due = last_byte_ms_ + escape_wait_ms;
    const std::optional<std::int64_t> wait = key_sleep_ms(now_ms(), deadline, escape_due);
    if (!wait) return std::nullopt;

    pollfd input{fd, POLLIN, 0};
    const timespec sleep{static_cast<time_t>(*wait / 1000), static_cast<long>(*wait % 1000) * 1000000L};
    const int ready = ppoll(&input, 1, &sleep, &let_in);
    if (ready < 0) {
      if (errno != EINTR) {
        gone_ = true;
        queue(parser_.timeout());
        continue;
      }
      // A signal: an ending one is the caller's to act on; after anything
      // else (a stop, a resize) the screen is put right and the wait goes on.
      if (pending_signal() != 0) return std::nullopt;
      after_signal();
    }
  }
}

void KeyReader::give_back(std::string_view bytes) {
  if (bytes.empty()) return;
  last_byte_ms_ = now_ms();
  for (const char b : bytes) queue(parser_.feed(static_cast<unsigned char>(b)));
}

}  // namespace gyro
