#include "models/keys/key_wait.h"

#include <algorithm>

namespace gyro {

std::optional<std::int64_t> key_deadline(std::int64_t now_ms, int timeout_ms) {
  if (timeout_ms < 0) return std::nullopt;
  return now_ms + timeout_ms;
}

std::optional<std::int64_t> key_sleep_ms(std::int64_t now_ms, std::optional<std::int64_t> deadline_ms,
                                         std::optional<std::int64_t> escape_due_ms) {
  std::int64_t sleep = longest_key_sleep_ms;
  if (deadline_ms) {
    if (now_ms >= *deadline_ms) return std::nullopt;
    sleep = std::min(sleep, *deadline_ms - now_ms);
  }
  // A lone ESC is the Esc key once its wait is over, however long the
  // caller is prepared to wait.
  if (escape_due_ms) sleep = std::min(sleep, std::max<std::int64_t>(0, *escape_due_ms - now_ms));
  return sleep;
}

}  // namespace gyro
