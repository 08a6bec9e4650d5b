#include "backends/posix/signal_watchdog.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "backends/posix/ending_signals.h"
#include "backends/posix/signal_actions.h"
#include "services/signals.h"  // exit_status_of_signal

namespace gyro {
namespace {

using namespace std::chrono_literals;
// Long enough for the main thread to reach its next poll on a loaded
// machine; short enough that an ending still feels immediate.
constexpr auto patience = 200ms;
constexpr auto recheck = 20ms;

enum Where : int { outside, inside, taken_over };

int wake_pipe[2] = {-1, -1};
std::atomic<int> main_thread_is = outside;
int inside_depth = 0;  // the main thread's alone
void (*finish_run)() = nullptr;

[[noreturn]] void take_over(int signal_number) {
  if (finish_run != nullptr) finish_run();
  raise_by_default_action(signal_number);
  // A signal whose default does not end the process: still end as it asked.
  _exit(exit_status_of_signal(signal_number));
}

// The signal's number comes through the pipe, so that nothing the handler
// noted is read from this thread. An ending signal ends the process one way
// or the other: the watchdog waits for it, taking over when the main thread
// is held inside the display.
void watch() {
  for (;;) {
    pollfd wake{wake_pipe[0], POLLIN, 0};
    if (::poll(&wake, 1, -1) <= 0) continue;
    unsigned char signal_number = 0;
    if (::read(wake_pipe[0], &signal_number, 1) != 1 || signal_number == 0) continue;
    std::this_thread::sleep_for(patience);
    for (;;) {
      int expected = inside;
      if (main_thread_is.compare_exchange_strong(expected, taken_over)) take_over(signal_number);
      std::this_thread::sleep_for(recheck);
    }
  }
}

}  // namespace

void start_signal_watchdog(void (*finish)()) {
  if (wake_pipe[0] >= 0) return;
  if (::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;  // no watchdog: signals act as before
  finish_run = finish;
  // Its own signals all blocked: the main thread's waits must be the ones
  // that the ending signals interrupt.
  sigset_t all;
  sigfillset(&all);
  sigset_t previous;
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread(watch).detach();
  restore_thread_mask(previous);
}

bool signal_watchdog_running() { return wake_pipe[1] >= 0; }

void wake_signal_watchdog(int signal_number) {
  if (wake_pipe[1] < 0) return;
  const auto byte = static_cast<unsigned char>(signal_number);
  // A full pipe has woken the watchdog already.
  [[maybe_unused]] const ssize_t put = ::write(wake_pipe[1], &byte, 1);
}

int ending_signal_descriptor() { return wake_pipe[0]; }

void wait_for_the_watchdog() {
  for (;;) std::this_thread::sleep_for(1s);
}

InsideDisplay::InsideDisplay() : outermost_(inside_depth++ == 0) {
  if (outermost_) main_thread_is.store(inside);
}

InsideDisplay::~InsideDisplay() {
  --inside_depth;
  if (!outermost_) return;
  int expected = inside;
  // Taken over: the watchdog is ending the process; the program must not
  // go on writing meanwhile.
  if (!main_thread_is.compare_exchange_strong(expected, outside)) wait_for_the_watchdog();
}

}  // namespace gyro
