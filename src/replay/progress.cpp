/*
 * Builds a one-line progress text and keeps it redrawn in place on a stream. progress_text lays
 * the line out from the figures it is handed alone, without clock or terminal; ProgressBar times
 * the work from its own construction, derives the rate and writes the result. Its methods share
 * visible_, which tells whether a bar stands on the line, and last_shown_, which spaces the
 * redraws.
 */
#include "replay/progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gyro::replay {
namespace {

constexpr int widest_bar = 20;
constexpr int narrowest_bar = 5;
constexpr auto quiet_start = std::chrono::milliseconds(500);
constexpr auto redraw_interval = std::chrono::milliseconds(100);
// Back to the line's start, and the rest of a longer earlier text erased.
constexpr const char* erase_line = "\r\033[K";

std::string bar(std::uint64_t shown, std::uint64_t total, int width) {
  // shown must not exceed total, or the number of blanks below turns negative; progress_text
  // clamps it first. A total of 0 gives a full bar, and 2.5M of 10M at width 20 fills 5.
  const int filled = total == 0 ? width : static_cast<int>(shown * static_cast<std::uint64_t>(width) / total);
  return "[" + std::string(static_cast<std::size_t>(filled), '#') +
         std::string(static_cast<std::size_t>(width - filled), ' ') + "]";
}

// 0:07, 12:30, 2:05:00.
std::string duration(double seconds) {
  // Rounded up, so that 0.2 seconds still to go read 0:01 and not 0:00.
  const auto whole = static_cast<long long>(std::ceil(seconds));
  char text[32];
  if (whole < 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  }
  return text;
}

}  // namespace

std::string short_count(std::uint64_t n) {
  static constexpr struct {
    double size;
    const char* suffix;
  } steps[] = {{1e12, "T"}, {1e9, "G"}, {1e6, "M"}, {1e3, "k"}};
  char text[32];
  for (const auto& step : steps) {
    // The steps run from largest to smallest, so the first one reached is the right one: 12500
    // passes over T, G and M and gives 12.5k.
    if (static_cast<double>(n) >= step.size) {
      std::snprintf(text, sizeof text, "%.1f%s", static_cast<double>(n) / step.size, step.suffix);
      return text;
    }
  }
  std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(n));
  return text;
}

std::string progress_text(const std::string& label, const ProgressFigures& figures) {
  const std::uint64_t shown = std::min(figures.done, figures.total);
  // Rounded down, so 100% appears only once shown equals total: 999 of 1000 is still 99%.
  const int percent = figures.total == 0 ? 100 : static_cast<int>(shown * 100 / figures.total);
  char share[16];
  std::snprintf(share, sizeof share, " %3d%%  ", percent);
  const std::string counts = share + short_count(shown) + " of " + short_count(figures.total) + " " + figures.unit;
  std::string rate;
  std::string left;
  // At a rate of 0 both texts stay empty, and the time left is never divided by zero.
  if (figures.rate > 0) {
    char slow[32];
    // Lines come a few a second: a whole number would often say 0.
    std::snprintf(slow, sizeof slow, "%.1f", figures.rate);
    rate =
        "  " + (figures.rate < 100 ? std::string{slow} : short_count(static_cast<std::uint64_t>(figures.rate))) + "/s";
    left = "  " + duration(static_cast<double>(figures.total - shown) / figures.rate) + " left";
  }
  // A terminal wraps a line that reaches its last column: one is kept free.
  const int room = figures.columns > 0 ? figures.columns - 1 : 1 << 20;
  const auto fits = [&](int bar_width, bool with_rate, bool with_left) {
    const std::size_t length = label.size() + 1 + static_cast<std::size_t>(bar_width) + 2 + counts.size() +
                               (with_rate ? rate.size() : 0) + (with_left ? left.size() : 0);
    return static_cast<int>(length) <= room;
  };
  // The widest bar that fits with all the figures, else with fewer.
  int bar_width = narrowest_bar;
  bool with_rate = false;
  bool with_left = false;
  for (const auto& [rate_kept, left_kept] : {std::pair{true, true}, std::pair{true, false}, std::pair{false, false}}) {
    int width = widest_bar;
    while (width > narrowest_bar && !fits(width, rate_kept, left_kept)) --width;
    // Tested again because the loop above also stops at the narrowest bar when that does not fit.
    if (fits(width, rate_kept, left_kept)) {
      bar_width = width;
      with_rate = rate_kept;
      with_left = left_kept;
      break;
    }
  }
  std::string text =
      label + " " + bar(shown, figures.total, bar_width) + counts + (with_rate ? rate : "") + (with_left ? left : "");
  if (static_cast<int>(text.size()) > room) text.resize(static_cast<std::size_t>(std::max(room, 0)));
  return text;
}

ProgressBar::ProgressBar(std::ostream& out, bool wanted, std::string label, std::uint64_t total, Columns columns,
                         const char* unit)
    : out_(out), wanted_(wanted), label_(std::move(label)), total_(total), columns_(std::move(columns)), unit_(unit) {}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::erase() {
  if (visible_) out_ << erase_line << std::flush;
  visible_ = false;
  // Set far back, so that the next update redraws without waiting out redraw_interval.
  last_shown_ = {};
}

void ProgressBar::finish() {
  erase();
  wanted_ = false;
}

void ProgressBar::update(std::uint64_t done) {
  if (!wanted_) return;
  const Clock::time_point now = Clock::now();
  // The quiet start also keeps seconds at half a second or more, so the rate below never divides
  // by zero.
  if (now - started_ < quiet_start || now - last_shown_ < redraw_interval) return;
  last_shown_ = now;
  visible_ = true;
  const double seconds = std::chrono::duration<double>(now - started_).count();
  const ProgressFigures figures{done, total_, static_cast<double>(done) / seconds, columns_ ? columns_() : 0, unit_};
  out_ << erase_line << progress_text(label_, figures) << std::flush;
}

}  // namespace gyro::replay
