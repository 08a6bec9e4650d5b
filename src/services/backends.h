#pragma once
// The small interfaces behind the platform services. Each has a real backend
// (an SDL window, the user's terminal through ncurses, the process's standard
// streams) and an in-memory one for tests. The program never sees them: it
// calls the services (graphics.h, keys.h, text_console.h, standard_io.h,
// run_time.h), which reach them through installed_backends.h.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "models/int16.h"
#include "models/tempo.h"

namespace gyro {

class Keyboard;
class Surface;
class TextScreen;

// A place that shows the graphics surface.
class Display {
 public:
  virtual ~Display() = default;
  // Opens it, showing the surface's colour 0. When no real display can be
  // had, nothing is left open and the reason is returned, a few words for
  // the user ("DISPLAY is not set"); nothing when it opened.
  [[nodiscard]] virtual std::optional<std::string> open() = 0;
  // Shows the surface as it is now. Called about 60 times a second while
  // pixels change, never per pixel.
  virtual void present(const Surface& surface) = 0;
  // Moves pending key presses into the keyboard without waiting; a request to
  // close the display becomes keyboard.request_close().
  virtual void pump_events(Keyboard& keyboard) = 0;
  // Sleeps until an event arrives or timeout_ms passes, then pumps. For the
  // still picture, which should cost almost no processor time.
  virtual void wait_events(Keyboard& keyboard, int timeout_ms) = 0;
  // Releases it; harmless when not open.
  virtual void close() = 0;
  // True once the display itself went away under the window (its server
  // ended): the window then reads as closed.
  virtual bool lost() const { return false; }
  // What went wrong while it was open that the user should hear of (the
  // picture could no longer be shown), once, when the display is released;
  // empty when nothing did.
  virtual std::string trouble() const { return {}; }
};

// The user's terminal: shows the text screen, types keys.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // False when there is no terminal at all: the text screen is then kept in
  // memory only and no keys come from here.
  virtual bool available() const = 0;
  // Shows the text screen as it is now (cells, colours, cursor), entering the
  // text view again if it was left.
  virtual void show(const TextScreen& screen) = 0;
  // Gives the screen back to standard output, so that what is written there
  // stays visible after the program ends.
  virtual void leave_view() = 0;
  // The next key typed, waiting up to timeout_ms (negative: no limit).
  // Nothing when none came in time, or when a signal interrupted the wait.
  virtual std::optional<u16> next_key(int timeout_ms) = 0;
  // Moves every key typed so far into the keyboard, without waiting.
  virtual void poll_keys(Keyboard& keyboard) = 0;
  // Bytes typed here that someone else read (the terminal display, while it
  // waited for the terminal's answers), to be read as keys like the others.
  virtual void give_back_input(std::string_view bytes) { (void)bytes; }
  // Leaves the terminal exactly as it was found. Safe to call twice.
  virtual void restore() = 0;
};

// Why standard output did not take what was written.
struct WriteFailure {
  // A few words for the user, as the system says them ("No space left on
  // device").
  std::string reason;
  // The signal the process is to end by instead of an exit status, 0 for
  // none: a pipe whose reader went away, when the caller left that signal
  // to end the process.
  int ending_signal = 0;
};

// Standard input, output and error.
class StandardStreams {
 public:
  virtual ~StandardStreams() = default;
  // Up to size bytes of standard input; 0 at its end. Returns early, with 0,
  // when a signal arrives: the caller then finds it in pending_signal().
  virtual std::size_t read_input(char* buffer, std::size_t size) = 0;
  // Whether standard input is the terminal, so that answers are typed there.
  virtual bool input_is_terminal() const = 0;
  // Writes text whole, in one write where the system allows; nothing when
  // all of it was written, else why not.
  [[nodiscard]] virtual std::optional<WriteFailure> write_output(std::string_view text) = 0;
  virtual bool output_is_terminal() const = 0;
  virtual void write_error(std::string_view text) = 0;
  virtual bool error_is_terminal() const = 0;
  virtual void flush() = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Calendar time in seconds.
  virtual std::int64_t seconds() = 0;
  // A steady clock in milliseconds, for pacing the display.
  virtual std::int64_t milliseconds() = 0;
  // Sleeps about ms milliseconds (less when a signal comes), at the look,
  // while a paced drawing is ahead of its tempo. Never longer than a frame
  // at a time, so that keys are still seen every frame.
  virtual void sleep_ms(int ms) = 0;
};

// Where a still picture is saved when the user asks for it (s in the
// still picture): new files in the current directory.
class PictureFiles {
 public:
  enum class Result { created, name_taken, failed };
  struct Outcome {
    Result result = Result::failed;
    // Why it failed, in a few words ("Read-only file system").
    std::string reason;
  };
  virtual ~PictureFiles() = default;
  // Writes the surface as an indexed PNG (the replay tool's bytes) under
  // this new name. An existing file is never replaced: name_taken. A
  // failure leaves nothing of the file behind.
  virtual Outcome create_png(const std::string& name, const Surface& surface) = 0;
};

// polls_per_look for real use, on a real display or the replay tool's: a
// look at the clock costs about 30 ns and a pass about 50, so one look per
// few thousand passes keeps the poll almost free and still sees Esc within
// a frame.
inline constexpr unsigned polls_per_look_in_real_use = 4096;

struct Backends {
  Display* display = nullptr;
  Terminal* terminal = nullptr;
  StandardStreams* streams = nullptr;
  Clock* clock = nullptr;
  // None: a still picture cannot be saved, and s says so.
  PictureFiles* picture_files = nullptr;
  // How many key polls pass between two looks at the terminal, the window
  // and the clock. Large for real use, where a look costs microseconds and a
  // poll must cost almost nothing; 1 in tests, so that scripted keys arrive
  // at exact passes.
  unsigned polls_per_look = 1;
  // Milliseconds between two presents of a changing picture.
  int frame_ms = 16;
  // How long the still picture sleeps per poll while nothing is drawn.
  int idle_ms = 10;
  // The tempo the drawing starts at; its keys change it from there.
  Tempo tempo;
};

// The backends a user meets, wired together for real use: the clock looked
// at once per polls_per_look_in_real_use polls, the picture paced as above.
inline Backends backends_for_real_use(Display& display, Terminal& terminal, StandardStreams& streams, Clock& clock) {
  Backends backends;
  backends.display = &display;
  backends.terminal = &terminal;
  backends.streams = &streams;
  backends.clock = &clock;
  backends.polls_per_look = polls_per_look_in_real_use;
  return backends;
}

// The same with no frame pacing and no idling, for drawings that nobody
// watches as they happen (tests, the replay tool, benchmarks).
inline Backends unpaced_backends(Display& display, Terminal& terminal, StandardStreams& streams, Clock& clock,
                                 unsigned polls_per_look) {
  Backends backends = backends_for_real_use(display, terminal, streams, clock);
  backends.polls_per_look = polls_per_look;
  backends.frame_ms = 0;
  backends.idle_ms = 0;
  return backends;
}

}  // namespace gyro
