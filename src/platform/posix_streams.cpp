// The process's own standard streams.
#include <unistd.h>

#include <cerrno>
#include <cstdio>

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

}  // namespace

std::unique_ptr<StandardStreams> make_posix_streams() { return std::make_unique<PosixStreams>(); }

}  // namespace gyro
