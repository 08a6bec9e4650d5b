#pragma once
// Ending by signal whatever the window's libraries are doing. The ending
// signals are only noted (signals.h) and acted on where the main thread
// polls; but inside SDL or Xlib, waiting on an X server that stopped
// answering, it never polls again. A watchdog thread then ends the run
// itself: when an ending signal has waited about 200 ms while the main thread
// is inside the display, it restores the terminal, writes the summary line
// if drawing had begun, and ends the process by that signal.
namespace gyro {

// Starts the watchdog; once, after the signal handlers are installed.
// finish: what the program does at such an ending before the process ends
// by the signal (the summary line if drawing had begun, the terminal
// restored); called on the watchdog's thread while the main thread is held
// inside the display.
void start_signal_watchdog(void (*finish)());
bool signal_watchdog_running();
// Holds the main thread (in a display call) until the watchdog ends the
// process: for a signal that came where the run cannot end cleanly by
// itself.
[[noreturn]] void wait_for_the_watchdog();
// From the ending signals' handler: wakes the watchdog. Async-signal-safe.
void wake_signal_watchdog(int signal_number);
// A descriptor that turns readable when an ending signal comes, for waits
// that sleep on descriptors; -1 before the watchdog starts. (The watchdog
// soon takes what it reads; the signal's own interruption of the wait and
// its note in signals.h remain.)
int ending_signal_descriptor();

// The main thread inside a display call that may wait on the display's
// server, for as long as the object lives. Should the watchdog have taken
// the ending over meanwhile, the call never returns to the program: the
// watchdog is ending the process.
class InsideDisplay {
 public:
  InsideDisplay();
  ~InsideDisplay();
  InsideDisplay(const InsideDisplay&) = delete;
  InsideDisplay& operator=(const InsideDisplay&) = delete;

 private:
  bool outermost_;
};

}  // namespace gyro
