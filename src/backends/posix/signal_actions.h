#pragma once
// The sigaction and signal-mask calls of the real backends, each said once.
#include <signal.h>

#include <initializer_list>

namespace gyro {

using SignalHandler = void (*)(int);

// A set of exactly these signals.
sigset_t signal_set(std::initializer_list<int> signals);

// The handler (or SIG_DFL, SIG_IGN) for signal_number, with those signals
// held off while it runs. False when the system refused it.
bool set_signal_action(int signal_number, SignalHandler handler, int flags = 0,
                       std::initializer_list<int> held_while_handling = {}, struct sigaction* previous = nullptr);
// What the signal does now.
struct sigaction current_signal_action(int signal_number);

// Blocks these signals on this thread; the mask from before is returned, for
// restore_thread_mask. Async-signal-safe.
sigset_t block_on_this_thread(std::initializer_list<int> signals);
void unblock_on_this_thread(std::initializer_list<int> signals);
void restore_thread_mask(const sigset_t& mask);

}  // namespace gyro
