// The dispositions of the signals that end the program: noted by a handler
// (signals.h) instead of killing the process at once, and raised again by
// their default action once the terminal is restored. The others that would
// end it (a crash, an alarm, a user signal) restore the terminal in their
// handler and die at once by the same signal.
#include <unistd.h>

#include "backends/posix/ending_signals.h"
#include "backends/posix/signal_actions.h"
#include "backends/posix/signal_watchdog.h"
#include "services/signals.h"
#include "backends/posix/stop_and_resize_signals.h"

namespace gyro {
namespace {

void on_ending_signal(int signal_number) {
  note_signal(signal_number);
  wake_signal_watchdog(signal_number);
}

// Signals whose default ends the process at once, with no chance to note
// them for later: after a crash the program cannot go on.
constexpr int dying_signals[] = {SIGABRT, SIGSEGV, SIGBUS,  SIGFPE,    SIGILL,  SIGTRAP, SIGXFSZ,
                                 SIGXCPU, SIGSYS,  SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF};

void on_dying_signal(int signal_number, siginfo_t* info, void*) {
  // A file grown past the size limit (ulimit -f) is the kernel's SIGXFSZ to
  // the writer itself: the write then fails with EFBIG and is reported as
  // any failed write is. One sent by kill comes from another process.
  if (signal_number == SIGXFSZ && info != nullptr && info->si_code == SI_USER && info->si_pid == getpid()) return;
  restore_terminal_from_handler();
  raise_by_default_action(signal_number);
  // Still here for a fault held off while raised: returning meets it again,
  // now with the default action.
}

// A stack overflow's SIGSEGV finds no room on the stack for its handler: it
// runs on a stack of its own (the main thread's; the few others are the
// libraries', whose overflow would go unrestored).
void give_handlers_a_stack() {
  alignas(16) static char handler_stack[64 * 1024];
  stack_t stack{};
  stack.ss_sp = handler_stack;
  stack.ss_size = sizeof handler_stack;
  // Refused, the handler runs on the thread's own stack, which serves for
  // every other crash.
  sigaltstack(&stack, nullptr);
}

void install_dying_signal_handlers() {
  give_handlers_a_stack();
  for (const int s : dying_signals) {
    if (current_signal_action(s).sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_sigaction = on_dying_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // The ending signals wait: their handler only notes, and the process
    // is going anyway.
    action.sa_mask = signal_set({SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGWINCH});
    // Refused, the signal keeps its default: the ending it was anyway.
    sigaction(s, &action, nullptr);
  }
}

bool pipe_signal_left_default = false;

}  // namespace

void install_signal_handlers() {
  // Ctrl-\ is here too: left to its default it would kill the process with
  // the terminal still in the program's modes.
  for (const int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    // A signal the caller chose to ignore (nohup, a background job) stays
    // ignored.
    if (current_signal_action(s).sa_handler == SIG_IGN) continue;
    // No SA_RESTART: a wait for a key or for input must return, so that the
    // program can end cleanly. Should the system refuse, the signal keeps
    // its default and ends the program as it would any other: nothing to
    // tell the user that the ending itself would not.
    set_signal_action(s, on_ending_signal, 0, {SIGINT, SIGTERM, SIGHUP, SIGQUIT});
  }
  // A closed standard output is then a failed write, not a sudden death
  // with the terminal left in the program's modes. SIG_IGN is never refused.
  pipe_signal_left_default = current_signal_action(SIGPIPE).sa_handler == SIG_DFL;
  set_signal_action(SIGPIPE, SIG_IGN);
  install_dying_signal_handlers();
}

bool broken_pipe_ends_by_signal() { return pipe_signal_left_default; }

void raise_by_default_action(int signal_number) {
  // Refused only for a signal that cannot be caught, whose default stands.
  set_signal_action(signal_number, SIG_DFL);
  unblock_on_this_thread({signal_number});
  raise(signal_number);
}

void die_by_signal(int signal_number) {
  raise_by_default_action(signal_number);
  // Only reached for a signal whose default is not to end the process.
  _exit(exit_status_of_signal(signal_number));
}

}  // namespace gyro
