#pragma once
// The picture's writer: a thread of its own sends the terminal the newest
// frame, at most one per frame interval, the title now and then, and
// everything again after a resize or a stop; so that the drawing only hands
// a surface over, and encoding and a slow terminal never slow it. It writes
// without blocking: a terminal that stops reading holds this thread alone,
// the frames that come meanwhile are dropped for the newest, and stopping
// the writer gives up the frame under way.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "backends/posix/write_all.h"
#include "backends/terminal/terminal_display.h"
#include "models/display/display_choice.h"
#include "models/reduce.h"
#include "models/surface.h"
#include "models/display/terminal_replies.h"
#include "models/display/terminal_picture.h"
#include "services/keys.h"

namespace gyro {

// The image id the kitty picture is sent and deleted by.
inline constexpr unsigned kitty_image_id = 31;

struct PictureSetup {
  // Non-blocking.
  int fd = -1;
  DisplayKind kind = DisplayKind::cells;
  // The text area in pixels, as the terminal answered; for a kernel that
  // does not know it.
  std::optional<PixelSize> answered;
  bool titles = true;
  // The count on the bottom row, the picture fitted to the rows above.
  bool status_row = false;
};

class PictureWriter {
 public:
  // gate: passed around each write, so that a signal handler can stop them.
  PictureWriter(const PictureSetup& setup, WriteGate& gate);
  ~PictureWriter() { stop(); }
  PictureWriter(const PictureWriter&) = delete;
  PictureWriter& operator=(const PictureWriter&) = delete;

  // The thread started; it enters the picture first.
  void start();
  // The frame under way given up, and the thread ended.
  void stop();
  // The newest frame, to be sent when the interval allows.
  void hand_over(const Surface& surface);
  // The title and the terminal's size to be looked at again.
  void nudge();
  // Everything anew, from entering the picture: a stop took it off.
  void enter_again();
  // For the title and the bottom row: the count, and what s did.
  void count_passes(const PassCount& count, const std::string& note);

  // The terminal went away (a write failed): nothing more is sent.
  bool lost() const { return lost_.load(); }
  TerminalDisplayStats stats() const { return {frames_.load(), bytes_.load()}; }

 private:
  struct TerminalSize {
    int columns = 0;
    int rows = 0;
    int x_pixels = 0;
    int y_pixels = 0;
    bool operator==(const TerminalSize&) const = default;
  };
  TerminalSize size_now() const;
  // The rows the picture may take: all but the status row.
  TextArea picture_area() const;

  void work();
  void send_frame(const Surface& surface, bool redraw);
  void send_title(const std::string& title);
  void write_out(std::string_view bytes);

  const PictureSetup setup_;
  WriteGate& gate_;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> lost_{false};

  std::mutex mutex_;
  std::condition_variable wake_;
  Surface latest_;
  bool fresh_ = false;
  bool nudged_ = false;
  bool reenter_ = false;
  bool quit_ = false;
  PassCount count_;
  std::string note_;

  // The thread's own.
  TerminalSize size_;
  ColourGrid shown_;
  std::atomic<std::uint64_t> frames_{0};
  std::atomic<std::uint64_t> bytes_{0};
};

}  // namespace gyro
