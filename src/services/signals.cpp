/*
 * Keeps one signal number for polling code; a later signal replaces an earlier one.
 */
#include "services/signals.h"

namespace gyro {
namespace {
volatile std::sig_atomic_t noted_signal = 0;
}

int pending_signal() { return noted_signal; }
void note_signal(int signal_number) { noted_signal = signal_number; }
void clear_pending_signal() { noted_signal = 0; }

}  // namespace gyro
