#include "replay/progress.h"

#include <algorithm>
#include <cstdio>

namespace gyro::replay {
namespace {

constexpr int bar_width = 20;
constexpr auto quiet_start = std::chrono::milliseconds(500);
constexpr auto redraw_interval = std::chrono::milliseconds(100);
// Back to the line's start, and the rest of a longer earlier text erased.
constexpr const char* erase_line = "\r\033[K";

// 950, 12.5k, 3.2M: short enough for the bar to fit one line.
std::string short_count(std::uint64_t n) {
  char text[32];
  if (n < 1000) {
    std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(n));
  } else if (n < 1'000'000) {
    std::snprintf(text, sizeof text, "%.1fk", static_cast<double>(n) / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1fM", static_cast<double>(n) / 1e6);
  }
  return text;
}

}  // namespace

std::string progress_text(const std::string& label, std::uint64_t done, std::uint64_t total) {
  const std::uint64_t shown = std::min(done, total);
  const int filled = total == 0 ? bar_width : static_cast<int>(shown * bar_width / total);
  const int percent = total == 0 ? 100 : static_cast<int>(shown * 100 / total);
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "] %3d%%  ", percent);
  return label + " [" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(bar_width - filled), ' ') + numbers + short_count(shown) + " of " +
         short_count(total) + " passes";
}

ProgressBar::ProgressBar(std::ostream& out, bool wanted, std::string label, std::uint64_t total)
    : out_(out), wanted_(wanted), label_(std::move(label)), total_(total) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::finish() {
  if (visible_) out_ << erase_line << std::flush;
  visible_ = false;
  wanted_ = false;
}

void ProgressBar::update(std::uint64_t done) {
  if (!wanted_) return;
  const Clock::time_point now = Clock::now();
  if (now - started_ < quiet_start || now - last_shown_ < redraw_interval) return;
  last_shown_ = now;
  visible_ = true;
  out_ << erase_line << progress_text(label_, done, total_) << std::flush;
}

}  // namespace gyro::replay
