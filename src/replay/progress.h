#pragma once
// A progress bar on standard error for renders long enough to wait for:
// shown only on a terminal, after the first half second, and erased when
// the render ends.
#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace gyro::replay {

// "line 2 [#####               ]  25%  2.5M of 10M passes"
std::string progress_text(const std::string& label, std::uint64_t done, std::uint64_t total);

class ProgressBar {
 public:
  ProgressBar(std::ostream& out, bool wanted, std::string label, std::uint64_t total);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void update(std::uint64_t done);
  // Erases the bar, so that a message can follow on a clean line.
  void finish();

 private:
  using Clock = std::chrono::steady_clock;
  std::ostream& out_;
  bool wanted_;
  std::string label_;
  std::uint64_t total_;
  Clock::time_point started_ = Clock::now();
  Clock::time_point last_shown_{};
  bool visible_ = false;
};

}  // namespace gyro::replay
