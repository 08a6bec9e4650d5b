#include "backends/posix/hold_until_enter.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include "backends/posix/write_all.h"

namespace gyro {
namespace {

void wait_for_line_end(int fd) {
  char bytes[256];
  for (;;) {
    const ssize_t n = read(fd, bytes, sizeof bytes);
    // A signal (the ending ones interrupt reads), the terminal's end, or
    // an error: nobody is left to press Enter, or they asked to end.
    if (n <= 0) return;
    const std::string_view read{bytes, static_cast<std::size_t>(n)};
    if (read.find_first_of("\r\n") != std::string_view::npos) return;
  }
}

}  // namespace

void hold_until_enter(std::string_view prompt) {
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return;
  tcflush(fd, TCIFLUSH);
  if (write_all(fd, prompt).whole()) wait_for_line_end(fd);
  close(fd);
}

}  // namespace gyro
