#include "backends/posix/stop_and_resize_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "backends/posix/ending_signals.h"
#include "backends/posix/signal_actions.h"

namespace gyro {
namespace {

// The one the handlers find: the newest that lives.
std::atomic<TerminalSignals*> living{nullptr};
static_assert(std::atomic<TerminalSignals*>::is_always_lock_free);

// How long a handler waits for the picture's write under way (a write to a
// non-blocking descriptor: short), and for the terminal to take a reset.
constexpr int write_under_way_ms = 100;
constexpr int reset_wait_ms = 500;

}  // namespace

// The handlers, with the state's private parts.
struct TerminalSignalHandlers {
  static void install_stop_handler() { set_signal_action(SIGTSTP, on_stop, SA_RESTART); }

  // Ctrl-Z: the terminal as it was found while the process is stopped, then
  // back to the program's modes. The text view is ended here (end_view), on
  // the main thread, only where the main thread holds no call into its
  // library (see StopHeld); this is what ncurses' own handler does, and the
  // redraw is left to the main flow.
  static void on_stop(int) {
    const int saved_errno = errno;
    TerminalSignals* state = living.load();
    if (state == nullptr) return;
    if (!pthread_equal(pthread_self(), state->main_thread_)) {
      // Another thread (the window's) took it: let the main thread act, as
      // soon as it does not hold the signal off.
      pthread_kill(state->main_thread_, SIGTSTP);
      errno = saved_errno;
      return;
    }
    // Under a wrapper (make, a script) the shell sees the wrapper stop first
    // and takes the terminal back while this handler still restores it: the
    // writes would then stop the process by SIGTTOU halfway, and a later fg,
    // which continues only the wrapper's job as the shell knows it, would
    // find it still stopped here. Held off, they go through.
    const sigset_t before_writes = block_on_this_thread({SIGTTOU});
    termios current{};
    const int fd = state->fd_;
    const bool have_modes = fd >= 0 && tcgetattr(fd, &current) == 0;
    if (state->view_on_screen) {
      if (state->end_view_ != nullptr) state->end_view_();
      state->view_on_screen = 0;
      state->stopped_in_view = 1;
    }
    if (take_picture_off(*state)) state->picture_stopped = 1;
    // A failure here leaves the program's modes to the shell; a handler has
    // no one to tell, and the shell resets them at its next prompt.
    if (have_modes) tcsetattr(fd, TCSADRAIN, &state->original_);
    restore_thread_mask(before_writes);

    // Stop as the default action would.
    raise_by_default_action(SIGTSTP);
    // Continued.
    block_on_this_thread({SIGTSTP});
    install_stop_handler();

    // Our modes again only when continued in the foreground (fg): after bg the
    // terminal is the shell's, and the next redraw stops the process by
    // SIGTTOU as it should. Should this fail, keys are echoed until the view
    // is entered again, which sets the modes anew.
    if (have_modes && tcgetpgrp(fd) == getpgrp()) tcsetattr(fd, TCSADRAIN, &current);
    errno = saved_errno;
  }

  static void on_resize(int) {
    if (TerminalSignals* state = living.load()) state->resized = 1;
  }

  // The picture's writer stopped, then its reset written: false when it was
  // not up, or a stop had taken it off already.
  static bool take_picture_off(TerminalSignals& state) {
    const ShownPicture* picture = state.picture_;
    if (picture == nullptr || !picture->writes->close_and_wait(write_under_way_ms)) return false;
    // Nothing to tell if it fails: the screen is then left as is.
    write_past_stall(picture->fd, picture->off, reset_wait_ms);
    return true;
  }

  // The process dies next: the view's reset bounded too, on a descriptor
  // that no one else will write to again.
  static void leave_view_before_dying(TerminalSignals& state) {
    if (!state.view_on_screen || state.leave_view_length_ <= 0) return;
    const int flags = fcntl(state.fd_, F_GETFL);
    if (flags != -1) fcntl(state.fd_, F_SETFL, flags | O_NONBLOCK);
    write_past_stall(state.fd_,
                     std::string_view(state.leave_view_sequence_, static_cast<std::size_t>(state.leave_view_length_)),
                     reset_wait_ms);
  }

  static void restore_before_dying() {
    TerminalSignals* state = living.load();
    if (state == nullptr) return;
    take_picture_off(*state);
    if (state->fd_ < 0) return;
    leave_view_before_dying(*state);
    tcsetattr(state->fd_, TCSANOW, &state->original_);
  }
};

TerminalSignals::TerminalSignals() { living.store(this); }

TerminalSignals::~TerminalSignals() {
  if (fd_ >= 0) give_back();
  TerminalSignals* self = this;
  living.compare_exchange_strong(self, nullptr);
}

void TerminalSignals::take(int fd, const termios& original, void (*end_view)()) {
  fd_ = fd;
  original_ = original;
  end_view_ = end_view;
  main_thread_ = pthread_self();
  // A stop the caller chose to ignore stays ignored.
  previous_stop_ = current_signal_action(SIGTSTP);
  if (previous_stop_.sa_handler != SIG_IGN) {
    TerminalSignalHandlers::install_stop_handler();
    stop_handler_installed_ = true;
  }
  // Without it a resize is only seen at the next show; nothing to tell.
  set_signal_action(SIGWINCH, TerminalSignalHandlers::on_resize, SA_RESTART, {}, &previous_resize_);
}

void TerminalSignals::give_back() {
  // The actions found before: the system took them once, so it takes them
  // again.
  if (stop_handler_installed_) sigaction(SIGTSTP, &previous_stop_, nullptr);
  sigaction(SIGWINCH, &previous_resize_, nullptr);
  fd_ = -1;
  original_ = {};
  end_view_ = nullptr;
  stop_handler_installed_ = false;
  view_on_screen = 0;
  stopped_in_view = 0;
  resized = 0;
  picture_stopped = 0;
  leave_view_length_ = 0;
}

void TerminalSignals::set_leave_view_sequence(const char* sequence) {
  leave_view_length_ = 0;
  const std::size_t length = std::strlen(sequence);
  if (length >= sizeof leave_view_sequence_) return;
  std::memcpy(leave_view_sequence_, sequence, length);
  leave_view_length_ = static_cast<std::sig_atomic_t>(length);
}

void restore_terminal_from_handler() { TerminalSignalHandlers::restore_before_dying(); }

StopHeld::StopHeld() : previous_(block_on_this_thread({SIGTSTP})) {}
StopHeld::~StopHeld() { restore_thread_mask(previous_); }

}  // namespace gyro
