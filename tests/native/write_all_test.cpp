// The one write loop's rules where a descriptor takes nothing more: a closed
// gate, a bounded wait, a writer that gives up; and the reset that must
// reach a terminal whose reader stopped or whose output Ctrl-S held.
#include "backends/posix/write_all.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace gyro {
namespace {

// A pipe whose writing end is non-blocking and full.
struct FullPipe {
  FullPipe() {
    EXPECT_EQ(pipe2(ends, O_NONBLOCK), 0);
    const std::string block(65536, 'x');
    while (write(ends[1], block.data(), block.size()) > 0) {
    }
  }
  ~FullPipe() {
    close(ends[0]);
    close(ends[1]);
  }
  int ends[2] = {-1, -1};
};

// A pseudo-terminal whose other end reads nothing until the test does.
struct Terminal {
  Terminal() {
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    fcntl(slave, F_SETFL, O_NONBLOCK);
  }
  ~Terminal() {
    close(slave);
    close(master);
  }
  // What the terminal's side took in before it was full.
  std::size_t fill() {
    const std::string block(4096, 'p');
    std::size_t filled = 0;
    for (ssize_t written; (written = write(slave, block.data(), block.size())) > 0;) {
      filled += static_cast<std::size_t>(written);
    }
    return filled;
  }
  std::string read_all() {
    std::string text;
    char bytes[4096];
    for (;;) {
      pollfd input{master, POLLIN, 0};
      if (poll(&input, 1, 100) <= 0) return text;
      const ssize_t got = read(master, bytes, sizeof bytes);
      if (got <= 0) return text;
      text.append(bytes, static_cast<std::size_t>(got));
    }
  }
  int master = -1;
  int slave = -1;
};

constexpr std::string_view reset = "\x1b\\\x1b[?1049l";

TEST(WriteAll, AClosedGateWritesNothing) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  WriteGate gate;
  EXPECT_TRUE(gate.close_and_wait(0));
  EXPECT_FALSE(gate.close_and_wait(0)) << "closed once only";
  WriteRules rules;
  rules.gate = &gate;
  const Written written = write_all(ends[1], "text", rules);
  EXPECT_EQ(written.error, ECANCELED);
  EXPECT_EQ(written.bytes, 0u);
  gate.open();
  EXPECT_TRUE(write_all(ends[1], "text", rules).whole());
  char got[8] = {};
  EXPECT_EQ(read(ends[0], got, sizeof got), 4);
  close(ends[0]);
  close(ends[1]);
}

TEST(WriteAll, AFullDescriptorEndsABoundedWaitOrAWriterThatGivesUp) {
  FullPipe full;
  WriteRules bounded;
  bounded.room_wait_ms = 50;
  EXPECT_EQ(write_all(full.ends[1], "more", bounded).error, EAGAIN);

  // No bound: only giving up ends the wait.
  WriteRules giving_up;
  int asked = 0;
  giving_up.give_up = [&] { return ++asked == 2; };
  EXPECT_EQ(write_all(full.ends[1], "more", giving_up).error, EAGAIN);
  EXPECT_EQ(asked, 2);

  WriteRules at_once;
  at_once.room_wait_ms = 0;
  EXPECT_EQ(write_all(full.ends[1], "more", at_once).error, EAGAIN);
}

TEST(WritePastStall, AResetReachesATerminalWhoseReaderStopped) {
  Terminal terminal;
  const std::size_t filled = terminal.fill();
  EXPECT_TRUE(write_past_stall(terminal.slave, reset, 200).whole());
  const std::string seen = terminal.read_all();
  EXPECT_TRUE(seen.ends_with(reset));
  // What it had not read of the picture is given up, or had reached its
  // reader already: how much of it the kernel had moved over by then is
  // its own affair, but none of it comes twice or after the reset.
  EXPECT_EQ(seen.find_first_not_of('p'), seen.size() - reset.size());
  EXPECT_LE(seen.size(), filled + reset.size());
}

TEST(WritePastStall, AResetReachesATerminalHeldByCtrlSAndLeavesItsModes) {
  Terminal terminal;
  termios before{};
  tcgetattr(terminal.slave, &before);
  ASSERT_NE(before.c_iflag & IXON, 0u);
  ASSERT_EQ(write(terminal.master, "\x13", 1), 1);
  // Until the terminal's side has taken the Ctrl-S in: a write is refused.
  bool held = false;
  for (int i = 0; i < 100 && !held; ++i) {
    held = write(terminal.slave, "h", 1) < 0 && errno == EAGAIN;
    if (!held) usleep(10000);
  }
  ASSERT_TRUE(held);
  terminal.read_all();
  EXPECT_TRUE(write_past_stall(terminal.slave, reset, 200).whole());
  EXPECT_TRUE(terminal.read_all().ends_with(reset));
  termios after{};
  tcgetattr(terminal.slave, &after);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
}

TEST(WritePastStall, ATerminalThatTakesItAtOnceLosesNothing) {
  Terminal terminal;
  ASSERT_TRUE(write_all(terminal.slave, "picture").whole());
  EXPECT_TRUE(write_past_stall(terminal.slave, reset, 200).whole());
  EXPECT_EQ(terminal.read_all(), "picture" + std::string{reset});
}

}  // namespace
}  // namespace gyro
