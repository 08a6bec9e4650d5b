#pragma once
// The presenter: a thread of its own uploads the frames and shows them, so
// that the drawing thread only copies what changed of the surface's colour
// numbers, once a frame. Only behind the software renderer: a GL context belongs to the
// thread that made it, and a GPU's present is cheap anyway. The lock on
// SDL's calls keeps its own apart from the main thread's pumps, which SDL
// wants on the thread that made the window.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "backends/sdl/picture_texture.h"
#include "models/display/changed_region.h"
#include "models/surface.h"

namespace gyro {

class XConnection;

class PresenterThread {
 public:
  // sdl_calls: held around every SDL call of either thread; server_touched:
  // set at each present, which talks to the display's server.
  PresenterThread(PictureTexture& picture, std::mutex& sdl_calls, std::atomic<bool>& server_touched)
      : picture_(picture), sdl_calls_(sdl_calls), server_touched_(server_touched) {}
  ~PresenterThread() { stop(); }
  PresenterThread(const PresenterThread&) = delete;
  PresenterThread& operator=(const PresenterThread&) = delete;

  // From then on the picture is the presenter's until stop().
  void start(XConnection& x);
  void stop();
  bool running() const { return thread_.joinable(); }

  // The frame to show next; a frame not yet shown is replaced.
  void hand_over(const Surface& surface);
  // The still picture shown again: after a resize or an uncovering
  // (redraw), after a lost device from a texture made anew (reset).
  void ask(bool reset, bool redraw);
  // Readable after each present: the main thread, should it sleep, pumps
  // the events Xlib may have read meanwhile.
  int wake_descriptor() const { return wake_fd_; }

 private:
  void present_frames();
  void present_each_frame();

  PictureTexture& picture_;
  std::mutex& sdl_calls_;
  std::atomic<bool>& server_touched_;
  std::thread thread_;
  std::atomic<bool> done_ = false;
  int wake_fd_ = -1;

  std::mutex frame_mutex_;  // guards what follows
  std::condition_variable frame_ready_;
  // The last frame handed over, whole: only the main thread writes it, so
  // it looks for what changed without the lock.
  std::unique_ptr<Frame> pending_ = std::make_unique<Frame>();
  std::vector<Region> pending_changes_;  // since the presenter last took them
  Colours pending_colours_{};
  int pending_background_ = -1;
  bool frame_pending_ = false;
  bool redraw_asked_ = false;
  bool reset_asked_ = false;
  bool stop_ = false;
};

}  // namespace gyro
