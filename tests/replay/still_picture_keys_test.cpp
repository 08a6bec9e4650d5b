// s in the replay tool's window once the picture stands still, stopped by
// Esc or drawn to the end: the picture saved as the program names it, with
// the bytes the tool writes for the same passes.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "backends/memory/test_doubles.h"
#include "models/files/picture_name.h"
#include "picture_diff.h"
#include "replay_support.h"

namespace gyro::replay::testing {
namespace {

const char* const three_arms = "3 n 2 2 3 40 7 12 5";

// A window whose user types these keys, each at its pump.
class KeysAtPumps final : public Display {
 public:
  explicit KeysAtPumps(std::map<unsigned, u16> keys) : keys_(std::move(keys)) {}
  std::optional<std::string> open() override { return std::nullopt; }
  void present(const Surface&) override {}
  void pump_events(Keyboard& keyboard) override {
    const auto key = keys_.find(++pumps_);
    if (key != keys_.end()) keyboard.push(key->second);
  }
  void wait_events(Keyboard& keyboard, int) override { pump_events(keyboard); }
  void close() override {}

 private:
  std::map<unsigned, u16> keys_;
  unsigned pumps_ = 0;
};

std::uint64_t passes_in(const std::string& message) {
  const std::string before = "stopped by Esc at ";
  const std::size_t at = message.find(before);
  return at == std::string::npos ? 0 : std::stoull(message.substr(at + before.size()));
}

// The tool's own PNG of the line at that many passes, as colour numbers.
std::vector<std::uint8_t> replayed(std::uint64_t passes) {
  ScratchDirectory directory;
  const std::string file = directory.file("replayed.png");
  EXPECT_EQ(run_render({"--passes", std::to_string(passes), "-o", file, three_arms}).result.status, 0);
  return read_png(file).indices;
}

std::vector<std::uint8_t> pixels_of(const MemoryPictureFiles::Saved& saved) {
  return {saved.pixels.begin(), saved.pixels.end()};
}

TEST(StillPictureKeys, SAfterEscSavesThePictureAsItStood) {
  MemoryPictureFiles files;
  const ToolRun run = run_render({"--window", "--passes", "100000000", three_arms}, "",
                                 [] { return std::make_unique<KeysAtPumps>(std::map<unsigned, u16>{
                                          {5, ESC}, {7, u16{'s'}}, {9, ESC}}); },
                                 &files);
  ASSERT_EQ(run.result.status, 0) << run.err;
  const std::uint64_t passes = passes_in(run.err);
  ASSERT_GT(passes, 0u) << run.err;
  const std::string name = saved_picture_name(three_arms, passes);
  ASSERT_EQ(files.files.size(), 1u);
  ASSERT_TRUE(files.files.contains(name)) << files.files.begin()->first;
  EXPECT_TRUE(gyro::testing::same_picture(replayed(passes), pixels_of(files.files.at(name))));
  EXPECT_NE(run.err.find("gyroglyphicon-render: line 1: saved " + name + "\n"), std::string::npos) << run.err;
}

TEST(StillPictureKeys, SAfterTheLastPassSavesTheWholeDrawing) {
  MemoryPictureFiles files;
  const ToolRun run = run_render(
      {"--window", "--passes", "3000", three_arms}, "",
      [] { return std::make_unique<KeysAtPumps>(std::map<unsigned, u16>{{2, u16{'s'}}, {4, ESC}}); }, &files);
  ASSERT_EQ(run.result.status, 0) << run.err;
  const std::string name = saved_picture_name(three_arms, 3000);
  ASSERT_TRUE(files.files.contains(name)) << run.err;
  EXPECT_TRUE(gyro::testing::same_picture(replayed(3000), pixels_of(files.files.at(name))));
  EXPECT_EQ(run.err, "gyroglyphicon-render: line 1: saved " + name + "\n");
}

}  // namespace
}  // namespace gyro::replay::testing
