// The process's own standard streams, clocks and signal dispositions.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/real_backends.h"
#include "platform/signals.h"

namespace gyro {
namespace {

class PosixStreams final : public StandardStreams {
 public:
  PosixStreams()
      : input_terminal_(isatty(STDIN_FILENO) == 1),
        output_terminal_(isatty(STDOUT_FILENO) == 1),
        error_terminal_(isatty(STDERR_FILENO) == 1) {}

  std::size_t read_input(char* buffer, std::size_t size) override {
    for (;;) {
      const ssize_t got = read(STDIN_FILENO, buffer, size);
      if (got >= 0) return static_cast<std::size_t>(got);
      // A signal that ends the program is the caller's to act on; any other
      // (a resize, a continue) just restarts the wait.
      if (errno == EINTR && pending_signal() == 0) continue;
      // An unreadable input ends like an empty one.
      return 0;
    }
  }
  bool input_is_terminal() const override { return input_terminal_; }

  // Through stdio, flushed at once, so that whatever else writes to stdout
  // keeps its order with ours.
  void write_output(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
  }
  bool output_is_terminal() const override { return output_terminal_; }

  void write_error(std::string_view text) override {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
  }
  bool error_is_terminal() const override { return error_terminal_; }

  void flush() override {
    std::fflush(stdout);
    std::fflush(stderr);
  }

 private:
  bool input_terminal_;
  bool output_terminal_;
  bool error_terminal_;
};

class SystemClock final : public Clock {
 public:
  std::int64_t seconds() override { return static_cast<std::int64_t>(std::time(nullptr)); }
  std::int64_t milliseconds() override {
    using namespace std::chrono;
    return duration_cast<std::chrono::milliseconds>(steady_clock::now().time_since_epoch()).count();
  }
};

void on_ending_signal(int signal_number) { note_signal(signal_number); }

}  // namespace

std::unique_ptr<StandardStreams> make_posix_streams() { return std::make_unique<PosixStreams>(); }
std::unique_ptr<Clock> make_system_clock() { return std::make_unique<SystemClock>(); }

void install_signal_handlers() {
  // Ctrl-\ is here too: left to its default it would kill the process with
  // the terminal still in the program's modes.
  const int ending[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
  struct sigaction action {};
  action.sa_handler = on_ending_signal;
  // No SA_RESTART: a wait for a key or for input must return, so that the
  // program can end cleanly.
  action.sa_flags = 0;
  sigemptyset(&action.sa_mask);
  for (const int s : ending) sigaddset(&action.sa_mask, s);
  for (const int s : ending) {
    struct sigaction previous {};
    sigaction(s, nullptr, &previous);
    // A signal the caller chose to ignore (nohup, a background job) stays
    // ignored.
    if (previous.sa_handler == SIG_IGN) continue;
    sigaction(s, &action, nullptr);
  }
  // A closed standard output is then a failed write, not a sudden death
  // with the terminal left in the program's modes.
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);
}

void raise_by_default_action(int signal_number) {
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  sigaction(signal_number, &standard, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal_number);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal_number);
}

void die_by_signal(int signal_number) {
  raise_by_default_action(signal_number);
  // Only reached for a signal whose default is not to end the process.
  _exit(128 + signal_number);
}

}  // namespace gyro
