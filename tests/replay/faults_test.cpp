// What a user meets at the edges: replaced files that keep what they were,
// long names, a process ended under the tool, unwritable standard output,
// endless input, Esc in the window, and the GIF's timing.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "picture_diff.h"
#include "backends/memory/test_doubles.h"
#include "services/signals.h"
#include "replay/images/output_file.h"
#include "replay_support.h"

namespace gyro::replay::testing {
namespace {

// Drawn by most tests below. One line and one pass count give one picture, so a test can draw it
// again and compare.
const char* const three_arms = "3 n 2 2 3 40 7 12 5";

// The mask drops the file type and keeps the permission bits with set-user-ID, set-group-ID and
// sticky. The status starts as zeros, so a file that is not there reads as mode 0. A symbolic link
// is followed.
mode_t mode_of(const std::string& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_mode & 07777;
}

// 0600 is narrower than what a newly made file gets under the usual umask, so a replacement that
// did not take over the old file's mode would show here.
TEST(ReplacedFile, KeepsItsPermissions) {
  ScratchDirectory directory;
  const std::string target = directory.file("private.png");
  write_text(target, "the old picture");
  ASSERT_EQ(chmod(target.c_str(), 0600), 0);
  ASSERT_EQ(run_render({"--passes", "1000", "-o", target, three_arms}).result.status, 0);
  EXPECT_EQ(read_png(target).width, 640);
  EXPECT_EQ(mode_of(target), 0600u);
}

// The link's target is relative, so it has to be resolved from the link's own directory and not
// from the working directory of the test.
TEST(ReplacedFile, ThroughASymbolicLinkIsTheFileItPointsTo) {
  ScratchDirectory directory;
  std::filesystem::create_directory(directory.file("pictures"));
  const std::string real = directory.file("pictures/real.png");
  write_text(real, "the old picture");
  std::filesystem::create_symlink("pictures/real.png", directory.file("link.png"));
  ASSERT_EQ(run_render({"--passes", "1000", "-o", directory.file("link.png"), three_arms}).result.status, 0);
  // is_symlink looks at the link itself. Renaming a finished file onto the path as given would
  // have put a plain file in its place and left real.png old.
  EXPECT_TRUE(std::filesystem::is_symlink(directory.file("link.png")));
  EXPECT_EQ(read_png(real).width, 640);
  EXPECT_EQ(directory.names(), (std::vector<std::string>{"link.png", "pictures"}));
  EXPECT_EQ(
      std::vector<std::string>{"real.png"},
      std::vector<std::string>{std::filesystem::directory_iterator(directory.file("pictures"))->path().filename()});
}

// 255 bytes is the usual limit for one name, so a temporary name made by adding a suffix to the
// target's would be too long. 248 leaves room for just seven more characters. The four taken off
// each length are those of \".png\".
TEST(ReplacedFile, MayHaveTheLongestNameTheFileSystemAllows) {
  ScratchDirectory directory;
  for (const std::size_t length : {248u, 255u}) {
    const std::string name = std::string(length - 4, 'p') + ".png";
    const ToolRun run = run_render({"--passes", "1000", "-o", directory.file(name), three_arms});
    EXPECT_EQ(run.result.status, 0) << run.err;
    EXPECT_EQ(read_png(directory.file(name)).width, 640) << length;
  }
}

// The path appears as it was given, followed by the system's own reason. The status is 1, for a
// failure to write, where a bad input line gives 2.
TEST(ReplacedFile, ThatCannotBeWrittenIsNamedInTheMessage) {
  ScratchDirectory directory;
  const std::string target = directory.file("missing/picture.png");
  const ToolRun run = run_render({"--passes", "1000", "-o", target, three_arms});
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(run.err, "gyroglyphicon-render: line 1: cannot write '" + target + "': No such file or directory\n");
}

// Xlib ends the process with exit(1) when its X server goes away. The
// death test forks without starting again, so the child shares the directory.
TEST(ReplacedFileDeathTest, LeftUnfinishedByAnExitIsRemovedWithAMessage) {
  ScratchDirectory directory;
  const std::string target = directory.file("picture.png");
  // std::exit does not unwind the stack, so the destructor of `file` never runs in the child: the
  // removal and the message have to come from what runs at exit. If begin() failed, the block
  // would end without exiting and the death test would fail. The expected text is a regular
  // expression, and its \".*\" leaves open what the message says of the exit.
  EXPECT_EXIT(
      {
        Expected<FileReplacement> file = FileReplacement::begin(target);
        if (file) std::exit(1);
      },
      ::testing::ExitedWithCode(1),
      "gyroglyphicon-render: ended before '" + target + "' was complete .*; no file was written");
  // Checked in the parent, which sees what the child left in the shared directory.
  EXPECT_TRUE(directory.names().empty());
}

struct StandardOutput {
  std::vector<std::string> arguments;
  const char* text;
};

TEST(StandardOutput, HasTheHelpAndTheVersion) {
  const ToolRun help = run_render({"--help"});
  EXPECT_EQ(help.result.status, 0);
  // rfind with position 0 can match only at the very start, so a result of 0 means that the text
  // begins with this.
  EXPECT_EQ(help.out.rfind("Usage: gyroglyphicon-render [OPTION]...", 0), 0u);
  const ToolRun version = run_render({"--version"});
  EXPECT_EQ(version.result.status, 0);
  EXPECT_EQ(version.out, "gyroglyphicon-render 1.0\n");
}

TEST(StandardOutput, ThatCannotBeWrittenIsAFailure) {
  for (const char* option : {"--help", "--version"}) {
    std::istringstream in;
    // A stream without a buffer has its bad bit set from the beginning, which stands in for a full
    // disk or a closed pipe.
    std::ostream out{nullptr};  // every write fails
    std::ostringstream err;
    Environment environment;
    environment.in = &in;
    environment.out = &out;
    environment.err = &err;
    EXPECT_EQ(run_tool({option}, environment).status, 1) << option;
    EXPECT_EQ(err.str().rfind("gyroglyphicon-render: cannot write to standard output", 0), 0u) << err.str();
  }
}

TEST(StandardInput, ALineLongerThanAnySummaryLineIsRefusedAsItIsRead) {
  // The good line has 13 characters, so with the blanks this is exactly longest_line long: the
  // longest that is still accepted, its newline not counted.
  const std::string longest = "1 n 2 2 1 2 0" + std::string(longest_line - 13, ' ');
  struct Input {
    std::string text;
    const char* message;
  };
  // Both sides of the limit: one character too many on a second line, a megabyte of zero bytes
  // with no newline at all, then a line of exactly the limit with and without its newline. A null
  // message means that the run must succeed.
  for (const Input& input : {
           Input{"1 n 2 2 1 2 0\n" + std::string(longest_line + 1, '7') + "\n",
                 "line 2 is longer than 4096 characters: not a summary line"},
           Input{std::string(1 << 20, '\0'), "line 1 is longer than 4096 characters: not a summary line"},
           Input{"1 n 2 2 1 2 0\n" + longest + "\n", nullptr},
           Input{longest, nullptr},
       }) {
    ScratchDirectory directory;
    const ToolRun run = run_render({"--passes", "10", "-o", directory.file("p.png")}, input.text);
    if (input.message == nullptr) {
      EXPECT_EQ(run.result.status, 0) << run.err;
    } else {
      EXPECT_EQ(run.result.status, 2);
      EXPECT_EQ(run.err, std::string{"gyroglyphicon-render: "} + input.message + "\n");
      EXPECT_TRUE(directory.names().empty());
    }
  }
}

// Good lines without end, and a terminate signal noted after the
// thousandth, as its handler would.
class EndlessLines final : public std::streambuf {
 protected:
  // Called again whenever the reader has used up the buffer. The area set is 14 characters, the
  // array without its closing zero, so each refill is exactly one line and lines_ counts lines.
  // The test for equality notes the signal once. End of file is never returned, so only the signal
  // can end the read.
  int_type underflow() override {
    if (++lines_ == 1000) note_signal(SIGTERM);
    setg(line_, line_, line_ + sizeof line_ - 1);
    return traits_type::to_int_type(line_[0]);
  }

 private:
  char line_[15] = "1 n 2 2 1 2 0\n";
  int lines_ = 0;
};

// A reader that looked for signals only after the end of its input would never return from this
// test.
TEST(StandardInput, ASignalEndsAnEndlessReadBetweenTwoLines) {
  EndlessLines lines;
  std::istream in{&lines};
  std::ostringstream out;
  std::ostringstream err;
  Environment environment;
  environment.in = &in;
  environment.out = &out;
  environment.err = &err;
  const ToolResult result = run_tool({"-o", "never.png"}, environment);
  // The pending signal belongs to the process and not to this environment, so it is cleared before
  // another test can meet it.
  clear_pending_signal();
  EXPECT_EQ(result.signal, SIGTERM);
  // The shell's convention for an end by signal: 128 + 15 = 143 for SIGTERM. It ends without a
  // message.
  EXPECT_EQ(result.status, 128 + SIGTERM);
  EXPECT_EQ(err.str(), "");
}

// A window whose user presses Esc at one pump, then closes it later.
class EscAtPump final : public Display {
 public:
  // Pumps are counted from 1, and close_at must come after esc_at for the Esc to act on an open
  // window.
  EscAtPump(unsigned esc_at, unsigned close_at) : esc_at_(esc_at), close_at_(close_at) {}
  std::optional<std::string> open() override { return std::nullopt; }
  void present(const Surface&) override {}
  void pump_events(Keyboard& keyboard) override {
    ++pumps_;
    if (pumps_ == esc_at_) keyboard.push(ESC);
    if (pumps_ == close_at_) keyboard.request_close();
  }
  // Returns at once and counts as a pump. A tool that waits for events after the drawing has
  // stopped therefore still reaches close_at, and the test cannot hang.
  void wait_events(Keyboard& keyboard, int) override { pump_events(keyboard); }
  void close() override {}

 private:
  unsigned esc_at_;
  unsigned close_at_;
  unsigned pumps_ = 0;
};

// stoull stops at the first character that is no digit, so the rest of the message does no harm. A
// message without the phrase gives 0, which no real stop is expected to report.
std::uint64_t passes_in(const std::string& message) {
  const std::string before = "stopped by Esc at ";
  const std::size_t at = message.find(before);
  return at == std::string::npos ? 0 : std::stoull(message.substr(at + before.size()));
}

TEST(Window, EscKeepsThePictureAsItStandsAndWritesIt) {
  ScratchDirectory directory;
  write_text(directory.file("stopped.png"), "the old picture");
  // A hundred million passes are far more than are drawn by the fifth pump, so the Esc comes in
  // the middle of the drawing. The close at pump 50 then ends the window.
  const ToolRun run = run_render({"--window", "--passes", "100000000", "-o", directory.file("stopped.png"), three_arms},
                                 "", [] { return std::make_unique<EscAtPump>(5, 50); });
  ASSERT_EQ(run.result.status, 0) << run.err;
  // How many passes are done by the fifth pump is not fixed in advance, so the count is taken from
  // the message and the expected text is built around it.
  const std::uint64_t passes = passes_in(run.err);
  ASSERT_GT(passes, 0u) << run.err;
  EXPECT_LT(passes, 100'000'000u);
  EXPECT_EQ(run.err, "gyroglyphicon-render: line 1: stopped by Esc at " + std::to_string(passes) + " passes; '" +
                         directory.file("stopped.png") + "' shows the picture as it stood (--passes " +
                         std::to_string(passes) + " draws it again)\n");
  // Drawing the line anew for the reported number of passes must give the stopped picture, which
  // proves both the count and the advice in the message.
  ASSERT_EQ(
      run_render({"--passes", std::to_string(passes), "-o", directory.file("again.png"), three_arms}).result.status, 0);
  EXPECT_TRUE(gyro::testing::same_picture(read_png(directory.file("again.png")).indices,
                                          read_png(directory.file("stopped.png")).indices));
}

TEST(Window, EscMakesThePictureAsItStandsTheAnimationsLastFrame) {
  ScratchDirectory directory;
  const ToolRun run = run_render(
      {"--window", "--passes", "100000000", "--frames", "1000", "-o", directory.file("stopped.gif"), three_arms}, "",
      [] { return std::make_unique<EscAtPump>(8, 60); });
  ASSERT_EQ(run.result.status, 0) << run.err;
  const std::uint64_t passes = passes_in(run.err);
  const Animation animation = read_gif(directory.file("stopped.gif"));
  ASSERT_FALSE(animation.frames.empty());
  // Frames planned for passes after the Esc are not written, so the animation is shorter than the
  // thousand asked for.
  EXPECT_LT(animation.frames.size(), 1000u);
  // GIF delays are in hundredths of a second: 500 is five seconds. The frame made at the Esc gets
  // the hold of a last frame, though it was not planned as one.
  EXPECT_EQ(animation.delays.back(), 500) << "the last frame holds";
  ASSERT_EQ(
      run_render({"--passes", std::to_string(passes), "-o", directory.file("again.png"), three_arms}).result.status, 0);
  EXPECT_TRUE(
      gyro::testing::same_picture(read_png(directory.file("again.png")).indices, animation.frames.back().indices));
}

// --delay is given in milliseconds and stored in hundredths of a second, so 250 becomes 25;
// without it a frame takes 4, or 40 ms. The last frame keeps its 500 in both runs.
TEST(Gif, LoopsAndTakesItsFrameTimeWhenAsked) {
  ScratchDirectory directory;
  const std::string gif = directory.file("loop.gif");
  ASSERT_EQ(run_render({"--passes", "3000", "--frames", "3", "--loop", "--delay", "250", "-o", gif, three_arms})
                .result.status,
            0);
  const Animation looping = read_gif(gif);
  EXPECT_TRUE(looping.loops);
  EXPECT_EQ(looping.delays, (std::vector<int>{25, 25, 500}));
  // Written over the same file, which is why the looping animation was read into memory first.
  ASSERT_EQ(run_render({"--passes", "3000", "--frames", "3", "-o", gif, three_arms}).result.status, 0);
  const Animation plain = read_gif(gif);
  EXPECT_FALSE(plain.loops);
  EXPECT_EQ(plain.delays, (std::vector<int>{4, 4, 500}));
  // Looping and timing may change only how the frames are played, not what they show.
  for (std::size_t f = 0; f < 3; ++f) {
    EXPECT_TRUE(gyro::testing::same_picture(plain.frames[f].indices, looping.frames[f].indices)) << "frame " << f;
  }
}

}  // namespace
}  // namespace gyro::replay::testing
