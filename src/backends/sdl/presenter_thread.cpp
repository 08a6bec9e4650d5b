#include "backends/sdl/presenter_thread.h"

#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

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
  *pending_ = *picture_.frame();  // what the changes are measured from
  pending_changes_.clear();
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
  const std::vector<Region> changes = changed_regions(*pending_, surface.pixels(), Surface::width);
  const bool new_background = surface.background() != pending_background_;
  if (changes.empty() && !new_background) return;  // nothing to show again
  {
    const std::lock_guard lock(frame_mutex_);
    for (const Region& region : changes) copy_region(surface.pixels(), *pending_, Surface::width, region);
    add_changes(pending_changes_, changes);
    if (new_background) {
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
    std::vector<Region> changes;
    {
      std::unique_lock lock(frame_mutex_);
      frame_ready_.wait(lock, [this] { return stop_ || frame_pending_ || redraw_asked_ || reset_asked_; });
      if (stop_) return;
      new_frame = std::exchange(frame_pending_, false);
      if (new_frame) {
        changes = std::exchange(pending_changes_, {});
        for (const Region& region : changes) copy_region(*pending_, *picture_.frame(), Surface::width, region);
      }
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
    std::vector<Region> changed{{0, 0, Surface::width, Surface::height}};
    if (new_frame) {
      std::optional<std::vector<Region>> uploaded = picture_.upload(std::move(changes));
      if (uploaded) {
        changed = std::move(*uploaded);
      } else {
        picture_.note_trouble();
      }
    }
    const bool whole = reset_asked || redraw_asked;
    // At a slow tempo most of the window stays as it was: only what
    // changed is copied, and a frame that changed nothing is not shown.
    if (!whole && changed.empty()) continue;
    server_touched_ = true;
    if (whole) {
      picture_.redraw();
    } else {
      picture_.redraw(changed);
    }
    // Xlib may have read events while presenting: the main thread, should
    // it sleep, pumps them.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t put = ::write(wake_fd_, &one, sizeof one);  // full: it wakes anyway
  }
}

}  // namespace gyro
