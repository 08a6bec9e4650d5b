// The whole program under input and events it was not written for: the
// fuzzer's kept inputs, long and strange answers, floods of keys and ending
// signals. Each must end as documented, never crash, spin or grow.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

#include "control/dialogue.h"
#include "fuzz/dialogue_input.h"
#include "harness.h"
#include "picture_diff.h"
#include "services/graphics.h"
#include "models/keys/key_parser.h"
#include "services/signals.h"

namespace gyro::testing {
namespace {

using fuzzing::Way;

TEST(FuzzCorpus, EveryKeptInputEndsAsItShould) {
  std::size_t inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(GYRO_FUZZ_CORPUS)) {
    std::ifstream file(entry.path(), std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    for (const Way way : {Way::piped, Way::typed}) {
      EXPECT_EQ(fuzzing::fault_of_run(bytes, way), "") << entry.path() << (way == Way::typed ? " typed" : " piped");
    }
    ++inputs;
  }
  EXPECT_GE(inputs, 10u);
}

// Strange answers, piped and typed (through the terminal's byte parser): the
// summary line they give, or "" for the end-of-input error. Long answers
// are made in the test, not when the cases are listed, which every test
// process would pay for.
struct StrangeCase {
  const char* name;
  std::string answers;
  std::string line;
  // Typed lines are cut at 4096 characters, so some long ones differ.
  bool typed_too = true;
  // This many bytes of filler go in front of the answers.
  std::size_t filler_bytes = 0;
  char filler = 'x';
};

void PrintTo(const StrangeCase& c, std::ostream* os) { *os << c.name; }

// After the mode: its line end, two empty origin lines, arms, radii and background.
const char* const rest = "\n\n\n1\n1\n7\n7\n0\n";

class StrangeAnswers : public ::testing::TestWithParam<StrangeCase> {};

TEST_P(StrangeAnswers, EndAsDocumented) {
  const StrangeCase& c = GetParam();
  const std::string answers = std::string(c.filler_bytes, c.filler) + c.answers;
  for (const Way way : {Way::piped, Way::typed}) {
    if (way == Way::typed && !c.typed_too) continue;
    SCOPED_TRACE(way == Way::typed ? "typed" : "piped");
    auto memory = std::make_unique<MemoryBackends>();
    const RunResult result = fuzzing::run_bytes(*memory, answers, way);
    if (c.line.empty()) {
      EXPECT_EQ(result.status, input_ended_status);
      EXPECT_EQ(memory->streams.error, std::string{input_ended_message} + "\n");
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(memory->streams.output, c.line);
      EXPECT_EQ(memory->streams.error, "");
    }
  }
}

constexpr std::size_t megabytes = std::size_t{8} << 20;
const std::string plain_line = "3 n 2 2 1 7 0\n";

INSTANTIATE_TEST_SUITE_P(
    Input, StrangeAnswers,
    ::testing::Values(
        // A non-number drops its line, however long; blanks and zeros before
        // a number are skipped whatever their count.
        StrangeCase{"megabyte_line_of_letters", std::string(" 9\n3\nn") + rest, plain_line, true, megabytes},
        StrangeCase{"megabyte_line_of_blanks", std::string("3\nn") + rest, plain_line, false, megabytes, ' '},
        StrangeCase{"megabyte_number", std::string("3\nn") + rest, plain_line, false, megabytes, '0'},
        StrangeCase{"megabyte_line_then_end", "", "", true, megabytes},
        // NUL is a character like any other: not a number, not Y or N.
        StrangeCase{"nul_at_a_number", std::string("\0\n3\nn", 5) + rest, plain_line},
        StrangeCase{"nul_at_yes_no", std::string("3\n\0n", 4) + rest, plain_line},
        StrangeCase{"nul_after_a_number", std::string("3\0\nn", 4) + rest, plain_line},
        StrangeCase{"crlf_everywhere", "3\r\nn\r\n\r\n\r\n1\r\n1\r\n7\r\n7\r\n0\r\n", plain_line},
        // Each byte of a multibyte character is one rejected answer.
        StrangeCase{"utf8_at_yes_no", std::string("3\n\xc3\xa9\xe2\x82\xac\nn") + rest, plain_line},
        StrangeCase{"utf8_at_a_number", std::string("\xc3\xa9\n3\nn") + rest, plain_line},
        // Thirty digits keep their low 16 bits: 2770 is accepted as a
        // detail, -2770 is not, and 10^29 (0 in 16 bits) is not an origin
        // divisor.
        StrangeCase{"thirty_digits", std::string("123456789012345678901234567890\nn") + rest, "2770 n 2 2 1 7 0\n"},
        StrangeCase{"thirty_digits_negative", std::string("-123456789012345678901234567890\n3\nn") + rest,
                    plain_line},
        StrangeCase{"thirty_digits_wrapping_to_zero", "3\nn\n1" + std::string(29, '0') + rest, plain_line}),
    [](const auto& info) { return std::string{info.param.name}; });

// Standard input that makes its bytes as they are read: a line of
// filler_bytes letters, then the answers, none of it ever held whole.
class LongLineStreams final : public StandardStreams {
 public:
  LongLineStreams(std::size_t filler_bytes, std::string answers)
      : filler_left_(filler_bytes), answers_(std::move(answers)) {}

  std::size_t read_input(char* buffer, std::size_t size) override {
    if (filler_left_ > 0) {
      const std::size_t n = std::min(size, filler_left_);
      std::fill_n(buffer, n, 'x');
      filler_left_ -= n;
      return n;
    }
    const std::size_t n = std::min(size, answers_.size() - position_);
    answers_.copy(buffer, n, position_);
    position_ += n;
    return n;
  }
  bool input_is_terminal() const override { return false; }
  std::optional<WriteFailure> write_output(std::string_view text) override {
    output += text;
    return std::nullopt;
  }
  bool output_is_terminal() const override { return false; }
  void write_error(std::string_view) override {}
  bool error_is_terminal() const override { return false; }
  void flush() override {}

  std::string output;

 private:
  std::size_t filler_left_;
  std::string answers_;
  std::size_t position_ = 0;
};

// The process's peak resident size in KiB since reset_peak().
long peak_kilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}
bool reset_peak() { return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5"); }

TEST(LongInput, AnAnswerLineOfAnyLengthTakesBoundedMemory) {
  constexpr std::size_t line_bytes = std::size_t{64} << 20;
  auto memory = std::make_unique<MemoryBackends>();
  memory->terminal.keys_at_poll = {{3, {ESC}}, {4, {ESC}}};
  LongLineStreams streams{line_bytes, std::string("\n3\nn") + rest};
  Backends backends = memory->backends();
  backends.streams = &streams;

  ASSERT_TRUE(reset_peak()) << "Linux's peak reset is needed to measure";
  const long before = peak_kilobytes();
  const RunResult result = run_program(backends);
  const long growth_kb = peak_kilobytes() - before;
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(streams.output, "3 n 2 2 1 7 0\n");
  EXPECT_LT(growth_kb, 8 << 10) << "a " << (line_bytes >> 20) << " MiB line raised the peak by " << growth_kb << " KiB";
}

TEST(LongInput, ATypedLineIsCutAtFourThousandAndNinetySixCharacters) {
  // The 9 lies past the cut: what stays is 5 and blanks.
  const std::string typed = "5" + std::string(1 << 20, ' ') + "9\nn" + rest;
  const Outcome o = run(Script::typed_in(typed).escape_after(3));
  EXPECT_EQ(o.out, "5 n 2 2 1 7 0\n");
}

// The terminal's bytes for keys a user might press while the picture draws,
// as xterm and tmux send them: none is Esc.
const char* const terminal_keys[] = {
    "\x1b[A", "\x1b[B", "\x1b[C", "\x1b[D",           // arrows
    "\x1bOA", "\x1b[1;5C", "\x1b[1;3D",               // application mode, Ctrl and Alt arrows
    "\x1bOP", "\x1bOS", "\x1b[15~", "\x1b[24~",       // F1, F4, F5, F12
    "\x1b[1;2P", "\x1b[15;3~",                        // Shift-F1, Alt-F5
    "\x1bx", "\x1b\x7f", "\x1b[", "\x1bO",            // Alt with a character, Alt-Backspace, Alt-[, Alt-O
    "\x1b[2~", "\x1b[3~", "\x1b[5~", "\x1b[6~",       // Insert, Delete, Page Up, Page Down
    "\x1b[H", "\x1b[F", "\x1b[[A", "\x1b[200~",       // Home, End, Linux F1, paste start
    "q", " ", "\r", "\t", "\x7f", "\x03",
};

TEST(Keys, HundredsOfKeysDuringDrawingAreNoneOfThemEsc) {
  // Each poll gets the keys of one sequence; a pass takes one key.
  Script script = Script::piped("1\nn\n2\n2\n1\n1\n2\n2\n0\n");
  unsigned poll = 1;
  for (int round = 0; round < 20; ++round) {
    for (const char* bytes : terminal_keys) {
      KeyParser parser;
      std::vector<u16>& keys = script.keys[poll++];
      for (const char* b = bytes; *b != '\0'; ++b) {
        for (const u16 key : parser.feed(static_cast<unsigned char>(*b))) keys.push_back(key);
      }
      for (const u16 key : parser.timeout()) keys.push_back(key);
      ASSERT_EQ(keys.size(), 1u) << "sequence " << poll - 1;
    }
  }
  const unsigned flooded = poll - 1;
  const unsigned escapes = poll + 10;
  script.keys[escapes] = {ESC, ESC};
  const Outcome o = run(script);
  // The first stops the drawing, the second ends the final wait at its first poll.
  EXPECT_EQ(o.polls, escapes + 1) << "only the two Esc presses after " << flooded << " other keys end it";
  EXPECT_EQ(o.out, "1 n 2 2 1 2 0\n");
}

TEST(Keys, AFloodBeyondTheBufferIsDroppedButNotItsEsc) {
  // The buffer holds 16: of 500 keys and an Esc within one look, the keys
  // beyond the sixteenth are dropped but the Esc takes the oldest one's
  // place and stops the drawing at once; the final wait takes the 15 keys
  // left and ends at the next Esc.
  Script script = Script::piped("1\nn\n2\n2\n1\n1\n2\n2\n0\n");
  script.keys[5] = std::vector<u16>(500, keys::up);
  script.keys[5].push_back(ESC);
  script.keys[100] = {ESC, ESC};
  const Outcome o = run(script);
  EXPECT_EQ(o.polls, 100u);
  EXPECT_EQ(o.result.status, 1);
  const Outcome stopped_at_five = run(Script::piped("1\nn\n2\n2\n1\n1\n2\n2\n0\n").escape_after(5));
  EXPECT_TRUE(same_picture(o.surface.pixels(), stopped_at_five.surface.pixels())) << "drawing ended at pass 5";
}

// A terminal that notes an ending signal at a given poll or typed key, as
// the handlers do when one arrives.
class SignallingTerminal final : public Terminal {
 public:
  SignallingTerminal(MemoryTerminal& inner, int signal_number, unsigned at_poll, unsigned at_key)
      : inner_(inner), signal_(signal_number), at_poll_(at_poll), at_key_(at_key) {}
  bool available() const override { return true; }
  void show(const TextScreen& screen) override { inner_.show(screen); }
  void leave_view() override { inner_.leave_view(); }
  std::optional<u16> next_key(int timeout_ms) override {
    if (++keys_ == at_key_) {
      note_signal(signal_);
      return std::nullopt;  // the wait was interrupted
    }
    return inner_.next_key(timeout_ms);
  }
  void poll_keys(Keyboard& keyboard) override {
    if (inner_.polls + 1 == at_poll_) note_signal(signal_);
    inner_.poll_keys(keyboard);
  }
  void restore() override { inner_.restore(); }

 private:
  MemoryTerminal& inner_;
  int signal_;
  unsigned at_poll_;
  unsigned at_key_;
  unsigned keys_ = 0;
};

struct SignalCase {
  const char* when;
  int signal_number;
  unsigned at_poll;
  unsigned at_key;
  // The status of the run, before the process ends by the signal.
  int status;
  const char* out;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.when; }

class Signals : public ::testing::TestWithParam<SignalCase> {};

TEST_P(Signals, AnEndingSignalEndsTheRunRestoredAndDrawingWritesTheLine) {
  const SignalCase& c = GetParam();
  auto memory = std::make_unique<MemoryBackends>();
  memory->terminal.type("1\nn\n2\n2\n1\n1\n2\n2\n0\n");
  memory->streams.input_terminal = true;
  memory->terminal.keys_at_poll = {{55, {ESC}}};  // the final wait starts at 55
  SignallingTerminal terminal{memory->terminal, c.signal_number, c.at_poll, c.at_key};
  Backends backends = memory->backends();
  backends.terminal = &terminal;
  const RunResult result = run_program(backends);
  EXPECT_EQ(result.signal, c.signal_number);
  EXPECT_EQ(result.status, c.status);
  EXPECT_EQ(memory->streams.output, c.out);
  EXPECT_EQ(memory->terminal.restores, 1u);
}

INSTANTIATE_TEST_SUITE_P(Endings, Signals,
                         ::testing::Values(SignalCase{"TypingAnAnswer", SIGINT, 0, 3, 128 + SIGINT, ""},
                                           SignalCase{"Drawing", SIGTERM, 50, 0, 1, "1 n 2 2 1 2 0\n"},
                                           SignalCase{"TheFinalWait", SIGHUP, 60, 0, 1, "1 n 2 2 1 2 0\n"}),
                         [](const auto& info) { return std::string{info.param.when}; });

struct LostDisplay {
  const char* when;
  unsigned pump;
};

void PrintTo(const LostDisplay& c, std::ostream* os) { *os << c.when; }

class DisplayLost : public ::testing::TestWithParam<LostDisplay> {};

TEST_P(DisplayLost, EndsTheRunWithItsMessageAndTheLine) {
  auto memory = std::make_unique<MemoryBackends>();
  memory->streams.input = "1\nn\n2\n2\n1\n1\n2\n2\n0\n";
  memory->terminal.keys_at_poll = {{50, {ESC}}};
  memory->display.lose_at_pump = GetParam().pump;
  const RunResult result = run_program(memory->backends());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(memory->streams.output, "1 n 2 2 1 2 0\n");
  EXPECT_EQ(memory->streams.error, std::string{display_lost_message} + "\n");
  EXPECT_EQ(memory->terminal.restores, 1u);
}

// The first Esc comes at 50: the 30th pump is while drawing, the 60th while
// the picture is held.
INSTANTIATE_TEST_SUITE_P(Endings, DisplayLost,
                         ::testing::Values(LostDisplay{"WhileDrawing", 30}, LostDisplay{"WhileHeld", 60}),
                         [](const auto& info) { return std::string{info.param.when}; });

TEST(TextScreenChanges, APromptWrittenOverItselfIsNoChange) {
  TextScreen screen;
  screen.write("\rAngle offset (Y/N) ");
  const std::uint64_t version = screen.version();
  screen.write("\rAngle offset (Y/N) ");
  EXPECT_EQ(screen.version(), version) << "nothing for a terminal to draw again";
  screen.write("\rAngle offset (y/N) ");
  EXPECT_NE(screen.version(), version);
  const std::uint64_t moved = screen.version();
  screen.write("\r");
  EXPECT_NE(screen.version(), moved) << "the cursor moved";
}

}  // namespace
}  // namespace gyro::testing
