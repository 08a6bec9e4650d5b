/*
 * Forks the program onto a pseudo-terminal and plays the terminal at the master end from a
 * background thread. That thread appends what it reads to one text under a mutex and answers
 * device-attributes queries; the test's thread polls copies of that text, sends signals and
 * collects the exit status. Two atomics, the reading mode and the quit flag, steer the thread. The
 * end is taken in order: wait for the status, then drain the rest of the screen, which stops the
 * thread for good.
 */
#include "program_in_pty.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace gyro::pty {
namespace {

using namespace std::chrono_literals;

// A file that can't be opened gives an empty string, the same as an empty file.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> environment_for(const Launch& launch) {
  std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "HOME=/tmp", "TERM=xterm-256color"};
  // Against a build with the sanitizers: a report must not pass for the
  // program's own status 1, and leaks are left to the in-process tests.
  const std::pair<const char*, const char*> sanitizers[] = {{"ASAN_OPTIONS", "detect_leaks=0:exitcode=86"},
                                                            {"UBSAN_OPTIONS", "print_stacktrace=1:exitcode=86"}};
  for (const auto& [name, fallback] : sanitizers) {
    // Options already set in the test's own environment win over the fallback.
    const char* value = std::getenv(name);
    environment.push_back(std::string{name} + "=" + (value != nullptr ? value : fallback));
  }
  for (const std::string& entry : launch.environment) {
    // The name keeps its '=', so that "TERM=" replaces TERM but not TERMINFO. Each entry must
    // contain one: without it the name is empty, and every string starts with that.
    const std::string name = entry.substr(0, entry.find('=') + 1);
    std::erase_if(environment, [&](const std::string& e) { return e.starts_with(name); });
    environment.push_back(entry);
  }
  return environment;
}

// In the child: the pseudo-terminal as its controlling terminal, the files
// as its streams, then the program. Only calls that are safe after fork.
[[noreturn]] void become_program(int slave, int answers, int output, int error, char* const argv[],
                                 char* const envp[]) {
  // TIOCSCTTY works only for a session leader that has no controlling terminal yet, so the new
  // session comes first.
  setsid();
  ioctl(slave, TIOCSCTTY, 0);
  dup2(answers, STDIN_FILENO);
  dup2(output, STDOUT_FILENO);
  dup2(error, STDERR_FILENO);
  // The slave's descriptor goes too; the terminal stays the controlling one, within reach through
  // /dev/tty.
  for (int fd = STDERR_FILENO + 1; fd < 1024; ++fd) close(fd);
  // Tests end the program with signals such as SIGSEGV, which would otherwise leave core files.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  // A blocked-signal mask survives execve, so one inherited from the test could hold back the
  // signals sent later.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(argv[0], argv, envp);
  // Reached only when execve fails. Unlike exit, _exit runs no exit handlers and flushes no stdio
  // buffers copied from the parent.
  _exit(127);
}

}  // namespace

// An early return leaves pid_ at -1, which is how started() tells of the failure.
ProgramInPty::ProgramInPty(const Launch& launch) {
  char folder[] = "/tmp/gyro-pty-XXXXXX";
  if (mkdtemp(folder) == nullptr) return;
  folder_ = folder;
  std::ofstream(folder_ + "/answers", std::ios::binary) << launch.answers;

  winsize size{};
  size.ws_col = launch.size.columns;
  size.ws_row = launch.size.rows;
  size.ws_xpixel = launch.size.x_pixels;
  size.ws_ypixel = launch.size.y_pixels;
  if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  // Taken before the fork, while the program can't yet have changed anything.
  tcgetattr(slave_, &modes_before_);

  const int answers = open((folder_ + "/answers").c_str(), O_RDONLY);
  const int output = open((folder_ + "/out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int error = open((folder_ + "/err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Built before the fork because the child must not allocate. envp points into these strings, so
  // the vector must not change once the pointers are taken.
  std::vector<std::string> environment = environment_for(launch);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::string program = launch.program;
  char* argv[] = {program.data(), nullptr};

  pid_ = fork();
  if (pid_ == 0) become_program(slave_, answers, output, error, argv, envp.data());
  close(answers);
  close(output);
  close(error);
  reader_ = std::thread([this] { read_loop(); });
}

ProgramInPty::~ProgramInPty() {
  // Once status_ is set the child has been reaped, and its number may belong to another process.
  if (pid_ > 0 && !status_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  // The thread must be joined before master_ closes, since it polls and reads that descriptor.
  quit_ = true;
  if (reader_.joinable()) reader_.join();
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

void ProgramInPty::read_loop() {
  char bytes[1 << 16];
  while (!quit_) {
    const Reading reading = reading_.load();
    // With nobody reading, the terminal's buffer fills up and the program's writes block.
    if (reading == Reading::none) {
      std::this_thread::sleep_for(2ms);
      continue;
    }
    pollfd input{master_, POLLIN, 0};
    // The short timeout lets the loop notice a new reading mode or the quit flag on a silent
    // terminal.
    if (poll(&input, 1, 10) <= 0) continue;
    // Slowly: about 100 KB a second, so that a large image takes long.
    const std::size_t most = reading == Reading::slowly ? 256 : sizeof bytes;
    const ssize_t got = ::read(master_, bytes, most);
    if (got <= 0) {
      std::this_thread::sleep_for(2ms);
      continue;
    }
    {
      // Released before answer_queries(), which locks the same non-recursive mutex.
      std::lock_guard lock(mutex_);
      screen_.append(bytes, static_cast<std::size_t>(got));
    }
    answer_queries();
    if (reading == Reading::slowly) std::this_thread::sleep_for(2ms);
  }
}

// As every terminal does, the device attributes are answered (as a VT220's)
// once read, so that the program's query round ends as it would on a
// terminal, not after its limit.
void ProgramInPty::answer_queries() {
  static constexpr std::string_view query = "\x1b[c";
  int queries = 0;
  {
    std::lock_guard lock(mutex_);
    // Each query is counted once. If ten bytes end in ESC [, the search resumes at offset 8, so a
    // 'c' arriving next completes the query.
    for (std::size_t found; (found = screen_.find(query, answered_up_to_)) != std::string::npos;) {
      answered_up_to_ = found + query.size();
      ++queries;
    }
    // A query split between two reads is found next time.
    answered_up_to_ = std::max(answered_up_to_, screen_.size() - std::min(screen_.size(), query.size() - 1));
  }
  for (; queries > 0; --queries) type("\x1b[?62;22c");
}

void ProgramInPty::type(const std::string& bytes) {
  [[maybe_unused]] const ssize_t written = write(master_, bytes.data(), bytes.size());
}

void ProgramInPty::send_signal(int signal_number) {
  if (pid_ > 0 && !status_) kill(pid_, signal_number);
}

std::string ProgramInPty::screen_bytes() const {
  std::lock_guard lock(mutex_);
  return screen_;
}

bool ProgramInPty::wait_for_screen(const std::function<bool(const std::string&)>& test,
                                   std::chrono::milliseconds limit) const {
  const auto end = std::chrono::steady_clock::now() + limit;
  // The test sees the whole text from the start each time, on a copy and without the lock, and
  // runs at least once even with a zero limit.
  while (!test(screen_bytes())) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

int ProgramInPty::unread_bytes() const {
  int count = 0;
  ioctl(master_, FIONREAD, &count);
  return count;
}

std::string ProgramInPty::screen_after_end() {
  // With the thread joined, screen_ needs no lock below, and the rest is read whatever the reading
  // mode was.
  quit_ = true;
  if (reader_.joinable()) reader_.join();
  char bytes[1 << 16];
  for (;;) {
    pollfd input{master_, POLLIN, 0};
    // The open slave_ keeps the master from reporting a hang-up, so 100 ms of silence counts as
    // the end.
    if (poll(&input, 1, 100) <= 0) break;
    const ssize_t got = ::read(master_, bytes, sizeof bytes);
    if (got <= 0) break;
    screen_.append(bytes, static_cast<std::size_t>(got));
  }
  return screen_;
}

std::optional<int> ProgramInPty::wait_for_end(std::chrono::milliseconds limit) {
  // waitpid gives a status only once, so later calls return the stored one.
  if (status_ || pid_ <= 0) return status_;
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // An exit with 2 gives 2; death by SIGTERM (15) gives 143.
      status_ = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
      return status_;
    }
    if (std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(10ms);
  }
}

std::string ProgramInPty::standard_output() const { return read_file(folder_ + "/out"); }
std::string ProgramInPty::standard_error() const { return read_file(folder_ + "/err"); }

termios ProgramInPty::modes_now() const {
  termios modes{};
  tcgetattr(slave_, &modes);
  return modes;
}

bool same_modes(const termios& a, const termios& b) {
  // Line speeds are not compared.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

}  // namespace gyro::pty
