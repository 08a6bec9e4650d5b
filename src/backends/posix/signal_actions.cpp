#include "backends/posix/signal_actions.h"

#include <pthread.h>

namespace gyro {

sigset_t signal_set(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : signals) sigaddset(&set, s);
  return set;
}

bool set_signal_action(int signal_number, SignalHandler handler, int flags,
                       std::initializer_list<int> held_while_handling, struct sigaction* previous) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = signal_set(held_while_handling);
  return sigaction(signal_number, &action, previous) == 0;
}

struct sigaction current_signal_action(int signal_number) {
  struct sigaction current {};
  // Only fails for a number that names no signal; the empty action then
  // reads as the default.
  sigaction(signal_number, nullptr, &current);
  return current;
}

sigset_t block_on_this_thread(std::initializer_list<int> signals) {
  const sigset_t set = signal_set(signals);
  sigset_t before;
  pthread_sigmask(SIG_BLOCK, &set, &before);
  return before;
}

void unblock_on_this_thread(std::initializer_list<int> signals) {
  const sigset_t set = signal_set(signals);
  pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

// pthread_sigmask fails only for a bad "how", never with these.
void restore_thread_mask(const sigset_t& mask) { pthread_sigmask(SIG_SETMASK, &mask, nullptr); }

}  // namespace gyro
