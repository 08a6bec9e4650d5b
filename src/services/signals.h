#pragma once
// A signal that asks the program to end (interrupt, terminate, hang-up) is
// only noted by its handler; the key and standard input services act on it
// where they wait or poll.
#include <csignal>

namespace gyro {

// 0 while no such signal has arrived, else its number.
int pending_signal();
// Called from a signal handler: async-signal-safe.
void note_signal(int signal_number);
void clear_pending_signal();

// The exit status a shell reports for a process ended by this signal.
constexpr int exit_status_of_signal(int signal_number) { return 128 + signal_number; }

}  // namespace gyro
