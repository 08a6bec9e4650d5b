// The process's own standard streams.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "backends/posix/ending_signals.h"
#include "backends/posix/posix_streams.h"
#include "backends/posix/write_all.h"
#include "services/signals.h"

namespace gyro {
namespace {

WriteFailure write_failure(int error) {
  WriteFailure failure{std::strerror(error)};
  if (error == EPIPE && broken_pipe_ends_by_signal()) failure.ending_signal = SIGPIPE;
  return failure;
}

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

  // Straight to the descriptor, in one write unless the system takes less;
  // what a library left in stdio's buffer goes first, to keep the order.
  std::optional<WriteFailure> write_output(std::string_view text) override {
    if (std::fflush(stdout) != 0) return write_failure(errno);
    const std::optional<off_t> end_before = regular_file_end();
    const std::optional<WriteFailure> failure = write_whole(text);
    // A nearly full disk takes part of the text before it fails: in a file,
    // that part would pass for a whole line, so the file is cut back.
    if (failure && end_before) {
      [[maybe_unused]] const int cut = ftruncate(STDOUT_FILENO, *end_before);
    }
    return failure;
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
  // Where standard output's next write goes when it is a regular file (its
  // end, for one opened to append).
  static std::optional<off_t> regular_file_end() {
    struct stat file {};
    if (fstat(STDOUT_FILENO, &file) != 0 || !S_ISREG(file.st_mode)) return std::nullopt;
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    if (flags != -1 && (flags & O_APPEND) != 0) return file.st_size;
    const off_t position = lseek(STDOUT_FILENO, 0, SEEK_CUR);
    if (position < 0) return std::nullopt;
    return position;
  }

  static std::optional<WriteFailure> write_whole(std::string_view text) {
    WriteRules rules;
    // A signal that ends the program must not wait behind a pipe nobody
    // reads; any other just restarts the write.
    rules.give_up = [] { return pending_signal() != 0; };
    const Written written = write_all(STDOUT_FILENO, text, rules);
    if (written.whole()) return std::nullopt;
    return write_failure(written.error);
  }

  bool input_terminal_;
  bool output_terminal_;
  bool error_terminal_;
};

}  // namespace

void fill_closed_standard_descriptors() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // Read-only, for output too: a write there fails and is told, rather
    // than vanishing as if it had been read.
    const int null = open("/dev/null", O_RDONLY);
    if (null < 0) continue;
    if (null != fd) {
      dup2(null, fd);
      close(null);
    }
  }
}

std::unique_ptr<StandardStreams> make_posix_streams() { return std::make_unique<PosixStreams>(); }

}  // namespace gyro
