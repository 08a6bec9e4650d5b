#pragma once
// How long the terminal backend sleeps while it waits for a key. Pure: the
// backend reads the clock and the descriptor.
#include <cstdint>
#include <optional>

namespace gyro {

// The longest single sleep: a signal handled on another thread does not
// interrupt the terminal's poll, so it is looked for this often.
constexpr std::int64_t longest_key_sleep_ms = 200;

// The end of a wait of timeout_ms begun at now_ms; none when it is negative
// (no limit).
std::optional<std::int64_t> key_deadline(std::int64_t now_ms, int timeout_ms);

// How long to sleep at now_ms: at most longest_key_sleep_ms, no later than
// the deadline, and no later than the moment a pending lone ESC becomes the
// Esc key (escape_due_ms). Nothing when the deadline has come.
std::optional<std::int64_t> key_sleep_ms(std::int64_t now_ms, std::optional<std::int64_t> deadline_ms,
                                         std::optional<std::int64_t> escape_due_ms);

}  // namespace gyro
