// The dispositions of the signals that end the program: noted by a handler
// (signals.h) instead of killing the process at once, and raised again by
// their default action once the terminal is restored.
#include <unistd.h>

#include "platform/real_backends.h"
#include "platform/signal_actions.h"
#include "platform/signals.h"

namespace gyro {
namespace {

void on_ending_signal(int signal_number) { note_signal(signal_number); }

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
  set_signal_action(SIGPIPE, SIG_IGN);
}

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
