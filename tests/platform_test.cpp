// The platform services on their own: text screen, standard input, the
// generator, the keyboard buffer and the graphics services.
#include <gtest/gtest.h>

#include "services/graphics.h"
#include "services/installed_backends.h"
#include "services/keys.h"
#include "backends/memory/test_doubles.h"
#include "services/run_time.h"
#include "services/standard_io.h"
#include "services/text_console.h"
#include "picture_diff.h"

namespace gyro {
namespace {

// The carriage return goes back to column 0 of the same row, so the stars overwrite "abc". The
// 80th character moves the cursor to the next row at once, without waiting for an 81st.
TEST(TextScreen, CarriageReturnAndEightyCharactersFillOneRow) {
  TextScreen screen;
  screen.write("abc");
  screen.write("\r" + std::string(80, '*'));
  EXPECT_EQ(screen.row_text(0), std::string(80, '*'));
  EXPECT_EQ(screen.cursor_row(), 1);
  EXPECT_EQ(screen.cursor_column(), 0);
}

// "top" leaves the cursor in column 3 and the line feed only moves it down, so 'x' lands at row 1,
// column 3.
TEST(TextScreen, LineFeedKeepsTheColumnAndTheBottomRowScrolls) {
  TextScreen screen;
  screen.set_color(4);
  screen.write("top\nx");
  EXPECT_EQ(screen.at(1, 3).ch, 'x');
  EXPECT_EQ(screen.at(1, 3).color, 4);
  // From row 1, 23 line feeds reach row 24 and the last one scrolls by one row, which lifts 'x' to
  // row 0.
  for (int i = 0; i < 24; ++i) screen.write("\n");
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_EQ(screen.row_text(0).substr(3, 1), "x");  // "top" scrolled away, "x" went up
  // Filling the bottom row wraps the cursor, and that scrolls too: the row just written ends up in
  // row 23.
  screen.write("\r" + std::string(80, 'z'));
  EXPECT_EQ(screen.row_text(23), std::string(80, 'z'));
  EXPECT_EQ(screen.cursor_row(), 24);
  EXPECT_EQ(screen.cursor_column(), 0);
}

// The 81st 'a' stands alone in row 1. The first erase clears it; the second has to step from
// column 0 back to column 79 of row 0.
TEST(TextScreen, ErasingBackCrossesARowStart) {
  TextScreen screen;
  screen.write(std::string(81, 'a'));
  screen.erase_back();
  screen.erase_back();
  EXPECT_EQ(screen.cursor_row(), 0);
  EXPECT_EQ(screen.cursor_column(), 79);
  EXPECT_EQ(screen.at(0, 79).ch, ' ');
  EXPECT_EQ(screen.at(1, 0).ch, ' ');
}

TEST(Random, KnownSeedGivesTheKnownSequence) {
  RandomGenerator generator{1};
  for (const int expected : {346, 130, 10982, 1090, 11656}) EXPECT_EQ(generator.next(), expected);
  // The largest 32-bit seed: results must stay within 0 to 32767 so that none turns negative in an
  // i16.
  RandomGenerator top{0xFFFFFFFFu};
  for (int i = 0; i < 1000; ++i) {
    const i16 r = top.next();
    ASSERT_GE(r, 0);
    ASSERT_LE(r, 32767);
  }
}

class Services : public ::testing::Test {
 protected:
  // memory is a member of the fixture, so it outlives the backends that TearDown releases.
  void SetUp() override { install_backends(memory.backends()); }
  void TearDown() override { release_backends(); }
  void pipe(std::string text) { memory.streams.input = std::move(text); }
  MemoryBackends memory;
};

// Digits beyond sixteen bits wrap instead of failing: 65537 - 65536 = 1, and -65535 + 65536 = 1.
// Input that holds no number leaves the variable as it was; the result is 0 when a wrong character
// stands there and EOF when the input runs out first.
TEST_F(Services, NumbersKeepTheirLowSixteenBits) {
  struct Case {
    const char* input;
    int result;
    i16 value;
  } cases[] = {
      {"  \n\t 42x", 1, 42},
      {"-17", 1, -17},
      {"+5", 1, 5},
      {"32768", 1, -32768},
      {"65537", 1, 1},
      {"-65535", 1, 1},
      {"123456789012345678901234567890", 1, 0x0AD2},  // the number mod 2^16
      {"x", 0, 99},
      {"-", EOF, 99},
      {"", EOF, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // Each case starts on new backends and streams, so that what one leaves unread, such as the
    // 'x' of "42x", cannot reach the next.
    install_backends(memory.backends());
    memory.streams = MemoryStreams{};
    pipe(c.input);
    i16 value = 99;
    EXPECT_EQ(scanf("%d", &value), c.result);
    EXPECT_EQ(value, c.value);
  }
}

// Reading a number stops before the newline, so the next %c gets '\n' and not 'x'. A caller that
// wants the next letter has to read past the line end first.
TEST_F(Services, TheCharacterAfterANumberStaysUnread) {
  pipe("12\nx");
  i16 value = 0;
  char c = 0;
  scanf("%d", &value);
  EXPECT_EQ(scanf("%c", &c), 1);
  EXPECT_EQ(c, '\n');
  scanf("%c", &c);
  EXPECT_EQ(c, 'x');
  EXPECT_EQ(scanf("%c", &c), EOF);
}

TEST_F(Services, InputIsReadAcrossShortReads) {
  // With one byte to a read, the sign and the digits of a number arrive in separate reads and must
  // still be joined.
  memory.streams.read_size = 1;
  pipe("  -1234 5");
  i16 a = 0, b = 0;
  scanf("%d", &a);
  scanf("%d", &b);
  EXPECT_EQ(a, -1234);
  EXPECT_EQ(b, 5);
}

TEST_F(Services, TypedLinesAreEchoedAndEdited) {
  memory.streams.input_terminal = true;
  // Backspace removes the '9', '2' takes its place, and Up adds nothing, neither to the number nor
  // to the echo: the column after "12" stays blank.
  memory.terminal.typed = {'1', '9', keys::backspace, '2', keys::up, keys::enter};
  text_screen().write("Q ");
  i16 value = 0;
  scanf("%d", &value);
  EXPECT_EQ(value, 12);
  EXPECT_EQ(text_screen().row_text(0).substr(0, 5), "Q 12 ");
  EXPECT_EQ(text_screen().cursor_row(), 1);
  EXPECT_EQ(text_screen().cursor_column(), 0);
}

// bioskey(1) only looks, while KeyEvent takes the key. A key of code 0 reads as no key in both,
// but KeyEvent still removes it, which brings the next key to the front; otherwise it would block
// the buffer.
TEST_F(Services, KeyPollTakesOneKeyAndReportsCodeZeroAsNoKey) {
  keyboard().push(0);
  keyboard().push(0x1E61);
  EXPECT_EQ(bioskey(1), -1);
  EXPECT_EQ(KeyEvent(), 0);
  EXPECT_EQ(keyboard().size(), 1u);
  EXPECT_EQ(bioskey(1), 0x1E61);
  EXPECT_EQ(KeyEvent(), 0x1E61);
  EXPECT_EQ(KeyEvent(), 0);
}

TEST_F(Services, TheKeyboardBufferIsBoundedAndACloseReadsAsEsc) {
  for (int i = 0; i < 100; ++i) keyboard().push('a');
  EXPECT_EQ(keyboard().size(), Keyboard::capacity);
  // The close request needs no room in the full buffer. It is read as Esc once the waiting keys
  // are gone, and it stays in force for later reads.
  keyboard().request_close();
  for (std::size_t i = 0; i < Keyboard::capacity; ++i) EXPECT_EQ(KeyEvent(), 'a');
  EXPECT_EQ(KeyEvent(), as_signed(ESC));
  EXPECT_EQ(KeyEvent(), as_signed(ESC));
}

// What a full buffer keeps: keys pushed in order, then what each take gives.
struct FullBufferCase {
  const char* name;
  std::vector<u16> pushed;
  std::vector<u16> taken;
};

TEST(KeyboardBuffer, AFullBufferDropsNewKeysButNeverANewEsc) {
  const std::vector<u16> sixteen_a(Keyboard::capacity, 'a');
  // keys comes in by value, so sixteen_a and sixteen_esc stay unchanged for the other cases.
  auto with = [](std::vector<u16> keys, std::initializer_list<u16> more) {
    keys.insert(keys.end(), more);
    return keys;
  };
  // An Esc overwrites the oldest key that is not itself an Esc, in its place in the queue. The
  // first goes to position 0, the second to position 1, and the rest keep their order.
  std::vector<u16> esc_then_a = sixteen_a;
  esc_then_a[0] = ESC;
  std::vector<u16> esc_esc_then_a = esc_then_a;
  esc_esc_then_a[1] = ESC;
  const std::vector<u16> sixteen_esc(Keyboard::capacity, ESC);
  const FullBufferCase cases[] = {
      {"another key is dropped", with(sixteen_a, {'b'}), sixteen_a},
      {"an Esc takes the oldest key's place", with(sixteen_a, {'b', ESC}), esc_then_a},
      {"a second Esc the next oldest", with(sixteen_a, {ESC, ESC}), esc_esc_then_a},
      {"nothing but Esc: the new one adds nothing", with(sixteen_esc, {ESC, 'a'}), sixteen_esc},
  };
  for (const FullBufferCase& c : cases) {
    Keyboard keyboard;
    for (const u16 key : c.pushed) keyboard.push(key);
    std::vector<u16> taken;
    while (keyboard.waiting()) taken.push_back(keyboard.take());
    EXPECT_EQ(taken, c.taken) << c.name;
  }
}

TEST(KeyboardBuffer, AnEscAfterAFullFrameOfKeysStillGetsThrough) {
  Keyboard keyboard;
  for (int i = 0; i < 3; ++i) keyboard.push('x');
  keyboard.take();  // the buffer wraps: the oldest key is not at the start
  // Two 'x' are left; the first 'y' keys fill the buffer up to its capacity and the others are
  // dropped.
  for (int i = 0; i < 40; ++i) keyboard.push('y');
  keyboard.push(ESC);
  ASSERT_EQ(keyboard.size(), Keyboard::capacity);
  EXPECT_EQ(keyboard.take(), ESC) << "in the place of the oldest key, the second 'x'";
  EXPECT_EQ(keyboard.take(), 'x');
  EXPECT_EQ(keyboard.take(), 'y');
}

// With no keyboard a wait for a key could not end, so getch gives 0 instead.
TEST_F(Services, GetchReturnsAtOnceWithoutAKeyboard) {
  memory.terminal.is_available = false;
  EXPECT_EQ(getch(), 0);
}

TEST_F(Services, GraphicsStartUpAndItsFailure) {
  i16 driver = 0, mode = 0;
  EXPECT_GE(registerbgidriver(EGAVGA_driver), 0);
  initgraph(&driver, &mode, " ");
  EXPECT_EQ(graphresult(), 0);
  EXPECT_EQ(getmaxx(), 639);
  EXPECT_EQ(getmaxy(), 479);
  EXPECT_EQ(getmaxcolor(), 15);
  closegraph();
  EXPECT_EQ(memory.display.closes, 1u);

  memory.display.can_open = false;
  // initgraph may have written to driver, so it is set back to 0, which asks for detection, before
  // the second attempt.
  driver = 0;
  initgraph(&driver, &mode, " ");
  EXPECT_EQ(graphresult(), -2);
  EXPECT_EQ(graphresult(), 0) << "graphresult resets the code";
}

// A code without a text of its own is shown as an unsigned 16-bit number: -19 becomes 65536 - 19 =
// 65517.
TEST(GraphicsErrorMessages, EveryCodeHasItsText) {
  const std::pair<i16, std::string> cases[] = {
      {-2, "Graphics hardware not detected"},
      {-3, "Device driver file not found ()"},
      {-4, "Invalid device driver file ()"},
      {-5, "Not enough memory to load driver"},
      {-11, "Graphics error"},
      {-12, "Graphics I/O error"},
      {-18, "Invalid File Version Number"},
      {-19, "Graphics error (65517)"},
      {1, "Graphics error (1)"},
      {-32768, "Graphics error (32768)"},
  };
  for (const auto& [code, text] : cases) EXPECT_EQ(grapherrormsg(code), text) << code;
}

TEST(SurfaceTest, OffSurfacePointsAreDroppedAndTheBackgroundRecolours) {
  Surface surface;
  surface.reset();
  // Each coordinate needs its own check: by index alone, (640, 0) would fall on the first pixel of
  // row 1.
  for (const auto& [x, y] : {std::pair<i16, i16>{-1, 0}, {0, -1}, {640, 0}, {0, 480}, {-32768, -32768}}) {
    surface.put(x, y, 5);
  }
  EXPECT_EQ(testing::lit_pixels(surface.pixels()), 0u) << testing::thumbnail(surface.pixels());
  surface.put(639, 479, 5);
  EXPECT_EQ(surface.at(639, 479), 5);

  EXPECT_EQ(surface.rgb(0), 0x000000u);
  // A new background changes how pixels of colour 0 look, not the pixels themselves.
  surface.set_background(1);
  EXPECT_EQ(surface.rgb(0), 0x0000AAu);
  EXPECT_EQ(surface.rgb(1), 0x0000AAu) << "colour 1 looks like the background";
  surface.set_background(16);
  surface.set_background(-1);
  EXPECT_EQ(surface.background(), 1) << "outside 0 to 15 nothing changes";
  surface.set_background(0);
  EXPECT_EQ(surface.rgb(0), 0x000000u);
  EXPECT_EQ(surface.rgb(15), 0xFFFFFFu);
  // Colour 6 is the palette's exception: brown, with its green halved, not the dark yellow
  // 0xAAAA00.
  EXPECT_EQ(surface.rgb(6), 0xAA5500u);
}

}  // namespace
}  // namespace gyro
