#pragma once
// A progress bar on standard error for renders long enough to wait for:
// shown only on a terminal, after the first half second, and erased when
// the render ends. It fits the terminal's width, asked again at each redraw
// so that a resize is followed, and never wraps.
#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

namespace gyro::replay {

struct ProgressFigures {
  std::uint64_t done = 0;
  std::uint64_t total = 0;
  // Units per second so far; 0 when not known yet.
  double rate = 0;
  // The width to fit in; 0: no limit.
  int columns = 0;
  const char* unit = "passes";
};

// "line 2 [#####               ]  25%  2.5M of 10.0M passes  41.0M/s  0:03 left",
// shortened to fit: first the bar, then the time left, then the rate go,
// and what is still too long is cut.
std::string progress_text(const std::string& label, const ProgressFigures& figures);
inline std::string progress_text(const std::string& label, std::uint64_t done, std::uint64_t total) {
  return progress_text(label, ProgressFigures{done, total});
}

// 950, 12.5k, 3.2M, 1.2G, 3.4T.
std::string short_count(std::uint64_t n);

class ProgressBar {
 public:
  using Columns = std::function<int()>;
  ProgressBar(std::ostream& out, bool wanted, std::string label, std::uint64_t total, Columns columns = {},
              const char* unit = "passes");
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void update(std::uint64_t done);
  // Erases the bar, so that a message can follow on a clean line; the next
  // update draws it again.
  void erase();
  // Erases it for good.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& out_;
  bool wanted_;
  std::string label_;
  std::uint64_t total_;
  Columns columns_;
  const char* unit_;
  Clock::time_point started_ = Clock::now();
  Clock::time_point last_shown_{};
  bool visible_ = false;
};

}  // namespace gyro::replay
