#pragma once
// The terminal's keys: its bytes read from the descriptor as they come and
// turned into key codes by KeyParser, a lone ESC settled as the Esc key once
// the rest of a sequence is no longer to be expected.
#include <signal.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>

#include "models/int16.h"
#include "models/keys/key_parser.h"

namespace gyro {

class KeyReader {
 public:
  // What the terminal has now, without waiting; then a lone ESC whose wait
  // is over is the Esc key.
  void read_now(int fd);
  // Waits up to timeout_ms (negative: no limit) for a key. The signals that
  // let_in lets in (Ctrl-Z, a resize, the endings) come only during the wait
  // itself; after a stop or a resize, after_signal puts the screen right and
  // the wait goes on. Nothing at an ending signal, the end of the keys, or
  // the time up.
  std::optional<u16> wait(int fd, int timeout_ms, const sigset_t& let_in, const std::function<void()>& after_signal);
  // Bytes read by someone else (the picture's query round), as if typed now.
  void give_back(std::string_view bytes);

  bool has_key() const { return !queue_.empty(); }
  u16 take();
  // End of file or a hang-up: no more keys will come.
  bool gone() const { return gone_; }

 private:
  void read_available(int fd);
  void settle_escape_if_due();
  void queue(const ParsedKeys& keys);

  KeyParser parser_;
  std::deque<u16> queue_;
  std::int64_t last_byte_ms_ = 0;
  bool gone_ = false;
};

}  // namespace gyro
