#pragma once
// The built program in a pseudo-terminal of the test's own: its answers
// from a file, its standard output and error into files, and the terminal's
// other end read (or not read, or read slowly) as the test says, so that a
// terminal which stops reading can be played without a terminal emulator.
#include <sys/types.h>
#include <termios.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gyro::pty {

struct TerminalSize {
  unsigned short columns = 100;
  unsigned short rows = 30;
  unsigned short x_pixels = 0;
  unsigned short y_pixels = 0;
};

// How the terminal's side reads what the program writes.
enum class Reading { all, slowly, none };

struct Launch {
  std::string program;
  // NAME=value pairs added to a small environment of PATH, HOME and TERM
  // (xterm-256color), or in place of one of those.
  std::vector<std::string> environment;
  std::string answers;
  TerminalSize size;
};

class ProgramInPty {
 public:
  explicit ProgramInPty(const Launch& launch);
  ~ProgramInPty();
  ProgramInPty(const ProgramInPty&) = delete;
  ProgramInPty& operator=(const ProgramInPty&) = delete;

  bool started() const { return pid_ > 0; }
  void read(Reading reading) { reading_.store(reading); }
  // As if typed on the terminal's keyboard.
  void type(const std::string& bytes);
  void send_signal(int signal_number);

  // What the terminal was sent so far.
  std::string screen_bytes() const;
  // Waits up to `limit` for what the terminal was sent to satisfy `test`.
  bool wait_for_screen(const std::function<bool(const std::string&)>& test, std::chrono::milliseconds limit) const;
  // Bytes written and not yet read by the terminal's side.
  int unread_bytes() const;
  // Once the program has ended: everything it sent, the rest read now.
  std::string screen_after_end();

  // The status as a shell reports it (128 + the signal for one that killed
  // it), once it ended within `limit`.
  std::optional<int> wait_for_end(std::chrono::milliseconds limit);
  std::string standard_output() const;
  std::string standard_error() const;

  // The terminal's modes before the program started, and now.
  const termios& modes_before() const { return modes_before_; }
  termios modes_now() const;

 private:
  void read_loop();
  void answer_queries();

  std::string folder_;
  int master_ = -1;
  // Kept open here, so that the modes can be read after the program ends.
  int slave_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  termios modes_before_{};

  std::atomic<Reading> reading_{Reading::all};
  std::atomic<bool> quit_{false};
  mutable std::mutex mutex_;
  std::string screen_;
  // Where the search for the next device-attributes query starts.
  std::size_t answered_up_to_ = 0;
  std::thread reader_;
};

// The modes that a program may change and must give back.
bool same_modes(const termios& a, const termios& b);

}  // namespace gyro::pty
