#include "backends/sdl/presenter_thread.h"

#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>

#include "backends/sdl/x_connection.h"

namespace gyro {
namespace {

// Blocks every signal on the thread it is made on, for as long as it lives:
// threads started meanwhile inherit the mask, so that the ending signals
// always interrupt the main thread's waits.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous_);
  }
  ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

}  // namespace

void PresenterThread::start(XConnection& x) {
  if (thread_.joinable()) return;
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  pending_background_ = picture_.background();
  pending_colours_ = picture_.colours();
  stop_ = false;
  const AllSignalsBlocked blocked;
  x.catch_loss_off_the_main_thread();
  thread_ = std::thread([this] { present_frames(); });
  x.hold_presenter_on_loss(thread_.get_id());
}

void PresenterThread::stop() {
  if (!thread_.joinable()) return;
  {
    const std::lock_guard lock(frame_mutex_);
    stop_ = true;
  }
  frame_ready_.notify_one();
  // Held for good in Xlib, perhaps, when the server went away: then it is
  // left there, the process ending soon.
  for (int i = 0; x_server_lost() && !done_ && i < 100; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (x_server_lost() && !done_) {
    thread_.detach();
  } else {
    thread_.join();
  }
  done_ = false;
  if (wake_fd_ >= 0) ::close(wake_fd_);
  wake_fd_ = -1;
}

void PresenterThread::hand_over(const Surface& surface) {
  {
    const std::lock_guard lock(frame_mutex_);
    *pending_ = surface.pixels();
    if (surface.background() != pending_background_) {
      for (std::uint8_t c = 0; c < 16; ++c) pending_colours_[c] = surface.rgb(c);
      pending_background_ = surface.background();
    }
    frame_pending_ = true;
  }
  frame_ready_.notify_one();
}

void PresenterThread::ask(bool reset, bool redraw) {
  {
    const std::lock_guard lock(frame_mutex_);
    reset_asked_ = reset_asked_ || reset;
    redraw_asked_ = redraw_asked_ || redraw;
  }
  frame_ready_.notify_one();
}

void PresenterThread::present_frames() {
  present_each_frame();
  done_ = true;
}

void PresenterThread::present_each_frame() {
  for (;;) {
    bool new_frame = false;
    bool redraw_asked = false;
    bool reset_asked = false;
    int background = 0;
    std::optional<Colours> colours;
    {
      std::unique_lock lock(frame_mutex_);
      frame_ready_.wait(lock, [this] { return stop_ || frame_pending_ || redraw_asked_ || reset_asked_; });
      if (stop_) return;
      new_frame = std::exchange(frame_pending_, false);
      if (new_frame) std::swap(pending_, picture_.frame());
      redraw_asked = std::exchange(redraw_asked_, false);
      reset_asked = std::exchange(reset_asked_, false);
      background = pending_background_;
      if (background != picture_.background()) colours = pending_colours_;
    }
    const std::lock_guard lock(sdl_calls_);
    if (x_server_lost() || !picture_.made()) continue;
    if (colours) picture_.take_colours(*colours, background);
    if (reset_asked && !picture_.reset()) continue;
    if ((reset_asked || redraw_asked) && !picture_.fit()) {
      picture_.note_trouble();
      continue;
    }
    if (new_frame && !picture_.upload()) picture_.note_trouble();
    server_touched_ = true;
    picture_.redraw();
    // Xlib may have read events while presenting: the main thread, should
    // it sleep, pumps them.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t put = ::write(wake_fd_, &one, sizeof one);  // full: it wakes anyway
  }
}

}  // namespace gyro
