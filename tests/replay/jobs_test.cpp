// The jobs and the sheet under attack: a worker that dies mid-line leaves
// no temporary file, what a worker tells its parent arrives whole or is
// taken for its end, and a sheet too large to write is refused before any
// line is drawn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <string>

#include "replay/images/output_file.h"
#include "replay/jobs/parallel.h"
#include "replay/images/sheet.h"
#include "replay/jobs/worker_messages.h"
#include "replay_support.h"

namespace gyro::replay::testing {
namespace {

// Line 1's worker begins its file, then dies as a crash or a kill would:
// no destructor runs, nothing of its own removes the file.
LineOutcome begin_file_then_die(std::size_t index, const std::string& target, int signal) {
  // Index 0 is the line numbered 1 in messages. The other indexes return a default outcome without
  // touching the directory, and the test expects that outcome to count as ok.
  if (index == 0) {
    Expected<FileReplacement> file = FileReplacement::begin(target);
    if (file) {
      // SIGKILL's action cannot be changed, so for it this call fails without effect; for SIGSEGV
      // it restores the default, which ends the process.
      std::signal(signal, SIG_DFL);  // not the sanitizer's report
      raise(signal);
    }
    // Reached when begin failed. The worker then ends by an exit rather than a signal, so a file
    // that never began cannot pass for the death the test expects.
    _exit(3);
  }
  return {};
}

TEST(Workers, ADeadWorkersTemporaryFileIsRemovedAndItsLineFails) {
  struct Death {
    int signal;
    const char* message;
  };
  // The numbers in the texts are Linux's: SIGKILL is 9 and SIGSEGV is 11. The ending both messages
  // share is added at the comparison.
  for (const Death& death : {Death{SIGKILL, "gyroglyphicon-render: line 1: its drawing ended by signal 9"},
                             Death{SIGSEGV, "gyroglyphicon-render: line 1: its drawing ended by signal 11"}}) {
    ScratchDirectory directory;
    const std::string target = directory.file("p.png");
    std::vector<ToolResult> results;
    std::vector<std::string> messages;
    const int ended_by = render_lines(
        3, 2, [&](std::size_t index) { return begin_file_then_die(index, target, death.signal); },
        [&](std::size_t, LineOutcome& outcome) {
          results.push_back(outcome.result);
          messages.push_back(outcome.messages);
        });
    // A worker's death by signal is reported as its line's failure, not as the end of the whole
    // run, so the return value stays 0.
    EXPECT_EQ(ended_by, 0);
    // Empty means that neither the temporary file nor p.png is left: the worker died before the
    // target could be replaced.
    EXPECT_EQ(directory.names(), std::vector<std::string>{}) << "signal " << death.signal;
    ASSERT_EQ(results.size(), 3u);
    EXPECT_EQ(results[0].status, exit_status::failed);
    EXPECT_EQ(messages[0], std::string{death.message} + " before it was complete\n");
    EXPECT_EQ(results[1].status, exit_status::ok);
    EXPECT_EQ(results[2].status, exit_status::ok);
  }
}

// Reads from text as a pipe would give it, to its end.
ReadExactly reader_of(const std::string& text, std::size_t& at) {
  // The reader keeps references to both text and position, so both must outlive it, and a
  // temporary string must not be passed. Successive calls go on from where the last one stopped.
  return [&text, &at](void* data, std::size_t size) {
    // The position never passes the end, so the subtraction cannot wrap. A request larger than
    // what is left copies nothing and leaves the position where it was.
    if (text.size() - at < size) return false;
    std::memcpy(data, text.data() + at, size);
    at += size;
    return true;
  };
}

// Two messages of different kinds lie in one stream with nothing between them, so reading the
// first must stop exactly where the second begins.
TEST(WorkerMessages, ComeBackWholeAndACutOneIsTheEnd) {
  LineOutcome outcome;
  outcome.result = {exit_status::failed, SIGINT};
  outcome.messages = "gyroglyphicon-render: line 4: cannot write 'p-4.png': No space left on device\n";
  outcome.picture = {2, 3, {1, 2, 3, 4, 5, 15}};
  // Needs more than 32 bits: cut to 32 it would come back as 3567587335.
  outcome.passes = 1'000'000'000'007;
  const std::string note = encode_message(FileNote{"/tmp/pictures/.gyro-a1B2c3", true});
  const std::string both = note + encode_message(outcome);

  std::size_t at = 0;
  const ReadExactly read = reader_of(both, at);
  const std::optional<WorkerMessage> first = read_message(read);
  // Asserted, not expected, because the lines below dereference the optional and std::get throws
  // on the wrong kind.
  ASSERT_TRUE(first && std::holds_alternative<FileNote>(*first));
  EXPECT_EQ(std::get<FileNote>(*first).temporary, "/tmp/pictures/.gyro-a1B2c3");
  EXPECT_TRUE(std::get<FileNote>(*first).exists);
  const std::optional<WorkerMessage> second = read_message(read);
  ASSERT_TRUE(second && std::holds_alternative<LineOutcome>(*second));
  const LineOutcome& back = std::get<LineOutcome>(*second);
  EXPECT_EQ(back.result.status, exit_status::failed);
  EXPECT_EQ(back.result.signal, SIGINT);
  EXPECT_EQ(back.messages, outcome.messages);
  EXPECT_EQ(back.picture.width, 2);
  EXPECT_EQ(back.picture.colours, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 15}));
  EXPECT_EQ(back.passes, 1'000'000'000'007u);
  EXPECT_FALSE(read_message(read)) << "the end of the stream";

  // Starts with one byte of the second message present and ends with one byte missing. A cut
  // exactly after the note would be the plain end of stream, checked above.
  for (std::size_t cut = note.size() + 1; cut < both.size(); ++cut) {
    const std::string cut_short = both.substr(0, cut);
    std::size_t from = 0;
    const ReadExactly read_cut = reader_of(cut_short, from);
    ASSERT_TRUE(read_message(read_cut)) << "the whole note";
    EXPECT_FALSE(read_message(read_cut)) << "cut after " << cut << " bytes";
  }
}

// The first five fields go into sheet_size; width, height and problem are what must come out, with
// a null problem for a size that is allowed.
struct Layout {
  std::size_t count;
  int columns;
  int picture_width;
  int picture_height;
  int scale;
  std::uint64_t width;
  std::uint64_t height;
  const char* problem;
};

// A side is its pictures, scaled, plus one pixel between neighbours; a partly filled row counts
// whole. Seven pictures of 320 x 240 in three columns make 3 * 320 + 2 = 962 by 3 * 240 + 2 = 722.
// Both limits are inclusive: 32768 x 32768 is exactly 1073741824 pixels and passes. Where both are
// broken, as by 10240 x 2304299999, the PNG limit is the one named.
TEST(Sheet, SizeIsWorkedInSixtyFourBitsAndBoundedByPngAndMemory) {
  const char* const png = "a PNG may be at most 1000000 pixels wide and high";
  const char* const memory = "a sheet may have at most 1073741824 pixels";
  for (const Layout& l : {
           Layout{1, 1, 640, 480, 1, 640, 480, nullptr},
           Layout{3, 2, 160, 120, 1, 321, 241, nullptr},
           Layout{7, 3, 320, 240, 1, 962, 722, nullptr},
           // the sides' limit, each side of it
           Layout{1, 1, 1'000'000, 1, 1, 1'000'000, 1, nullptr},
           Layout{1, 1, 1'000'001, 1, 1, 1'000'001, 1, png},
           Layout{101, 1, 1, 9900, 1, 1, 1'000'000, nullptr},
           Layout{101, 1, 1, 9901, 1, 1, 1'000'101, png},
           // the memory bound, each side of it
           Layout{1, 1, 2048, 2048, 16, 32768, 32768, nullptr},
           Layout{2, 2, 16383, 32768, 1, 32767, 32768, nullptr},
           Layout{2, 2, 16384, 32768, 1, 32769, 32768, memory},
           // past 31 and 32 bits: 300000 x 7681 would wrap an int, 600000 x 7681 any 32 bits
           Layout{300'000, 1, 640, 480, 16, 10240, 2'304'299'999, png},
           Layout{600'000, 1, 640, 480, 16, 10240, 4'608'599'999, png},
           Layout{1'000, 1000, 640, 480, 16, 10'240'999, 7680, png},
       }) {
    const SheetSize size = sheet_size(l.count, l.columns, l.picture_width, l.picture_height, l.scale);
    EXPECT_EQ(size.width, l.width) << l.count << " lines";
    EXPECT_EQ(size.height, l.height) << l.count << " lines";
    const std::optional<std::string> problem = sheet_size_problem(size);
    EXPECT_EQ(problem.has_value(), l.problem != nullptr) << l.width << " x " << l.height;
    // Both are tested again because the check above lets the test go on after a mismatch, and
    // appending a null text would be undefined.
    if (problem && l.problem) {
      EXPECT_EQ(*problem, "the sheet would be " + std::to_string(l.width) + " x " + std::to_string(l.height) +
                              " pixels; " + l.problem);
    }
  }
}

std::string copies_of_a_line(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i) lines += "1 n 2 2 1 2 0\n";
  return lines;
}

// Works the same sizes through the whole tool. For 10,000 lines in one column at scale 16 the
// height is 10000 * 7680 + 9999 = 76809999. Comparing all of the error output also shows that no
// line added a message of its own.
TEST(Sheet, TooLargeForAPngIsRefusedBeforeAnyLineIsDrawn) {
  struct Huge {
    int lines;
    const char* columns;
    const char* size;
  };
  for (const Huge& huge : {Huge{10'000, "1", "10240 x 76809999"}, Huge{1'000, "1000", "10240999 x 7680"},
                           Huge{300'000, "1", "10240 x 2304299999"}}) {
    ScratchDirectory directory;
    const ToolRun run = run_render(
        {"--passes", "1", "--sheet", huge.columns, "--scale", "16", "-o", directory.file("sheet.png")},
        copies_of_a_line(huge.lines));
    EXPECT_EQ(run.result.status, exit_status::bad_input) << huge.size;
    EXPECT_EQ(run.err, std::string{"gyroglyphicon-render: the sheet would be "} + huge.size +
                           " pixels; a PNG may be at most 1000000 pixels wide and high\n");
    // Neither a sheet nor a temporary file may remain after the refusal.
    EXPECT_EQ(directory.names(), std::vector<std::string>{}) << huge.size;
  }
}

}  // namespace
}  // namespace gyro::replay::testing
