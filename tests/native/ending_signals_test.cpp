// The signals that end the program: caught and noted, unless whoever started
// the program chose to ignore them (nohup, a background job started without
// job control): then they stay ignored. Each case runs in a process of its
// own, so that the test's dispositions stay as they were.
#include "backends/posix/ending_signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>

#include "services/signals.h"

namespace gyro {
namespace {

struct SignalCase {
  const char* name;
  int number;
};

// Noted by their handler, so that the program can end cleanly.
const SignalCase noted_signals[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}};
// Ending the process at once, the terminal restored first.
const SignalCase dying_signals[] = {{"SIGUSR1", SIGUSR1}, {"SIGALRM", SIGALRM}};

sighandler_t handler_of(int signal_number) {
  struct sigaction now {};
  sigaction(signal_number, nullptr, &now);
  return now.sa_handler;
}

// Exits 0 when the ignored signal is still ignored after the handlers are
// installed and, raised, neither ends the process nor is noted.
[[noreturn]] void install_with_signal_ignored(int signal_number) {
  signal(signal_number, SIG_IGN);
  install_signal_handlers();
  if (handler_of(signal_number) != SIG_IGN) {
    std::fputs("the ignored signal got a handler\n", stderr);
    _exit(1);
  }
  raise(signal_number);
  if (pending_signal() != 0) {
    std::fputs("the ignored signal was noted\n", stderr);
    _exit(2);
  }
  _exit(0);
}

// Exits 0 when the signal, left to its default by the caller, is noted.
[[noreturn]] void install_with_signal_default(int signal_number) {
  signal(signal_number, SIG_DFL);
  install_signal_handlers();
  raise(signal_number);
  _exit(pending_signal() == signal_number ? 0 : 3);
}

TEST(EndingSignals, IgnoredByTheCallerStayIgnored) {
  for (const SignalCase& s : noted_signals) {
    EXPECT_EXIT(install_with_signal_ignored(s.number), ::testing::ExitedWithCode(0), "") << s.name;
  }
  for (const SignalCase& s : dying_signals) {
    EXPECT_EXIT(install_with_signal_ignored(s.number), ::testing::ExitedWithCode(0), "") << s.name;
  }
}

// The other side of the same check: a handler is there to be seen.
TEST(EndingSignals, LeftToTheirDefaultAreNoted) {
  for (const SignalCase& s : noted_signals) {
    EXPECT_EXIT(install_with_signal_default(s.number), ::testing::ExitedWithCode(0), "") << s.name;
  }
  for (const SignalCase& s : dying_signals) {
    EXPECT_EXIT(install_with_signal_default(s.number), ::testing::KilledBySignal(s.number), "")
        << s.name << " ends the process by itself";
  }
}

}  // namespace
}  // namespace gyro
