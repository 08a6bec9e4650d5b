// The still picture saved in the current directory: the PNG writer's own
// bytes under the name asked for, never over a file of that name, and
// nothing left behind when the disk refuses it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "backends/files/indexed_png.h"
#include "backends/files/picture_files.h"

namespace gyro {
namespace {

namespace fs = std::filesystem;

Surface sample_surface() {
  Surface surface;
  surface.reset();
  surface.set_background(3);
  for (int i = 0; i < 640; ++i) surface.put(static_cast<i16>(i), static_cast<i16>(i * 479 / 639), i % 15 + 1);
  return surface;
}

std::string contents(const fs::path& path) {
  std::ifstream in{path, std::ios::binary};
  return {std::istreambuf_iterator<char>{in}, {}};
}

std::set<std::string> names_in(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator{directory}) names.insert(entry.path().filename().string());
  return names;
}

// Each test in a directory of its own, made the current one.
class PictureFilesInADirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/gyro-picture-files-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    directory_ = pattern;
    previous_ = fs::current_path();
    fs::current_path(directory_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(directory_);
  }

  // What the writer alone makes of the surface, written elsewhere.
  std::string expected_bytes(const Surface& surface) const {
    const fs::path elsewhere = directory_.string() + ".expected.png";
    const int fd = open(elsewhere.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_FALSE(write_indexed_png(fd, surface, 1).has_value());
    std::string bytes = contents(elsewhere);
    fs::remove(elsewhere);
    return bytes;
  }

  fs::path directory_;
  fs::path previous_;
};

TEST_F(PictureFilesInADirectory, WritesTheWritersBytesUnderTheNameAndNothingElse) {
  const Surface surface = sample_surface();
  const auto files = make_picture_files();
  const PictureFiles::Outcome outcome = files->create_png("gyroglyphicon-3_n_2_2_1_40_0-99.png", surface);
  ASSERT_EQ(outcome.result, PictureFiles::Result::created) << outcome.reason;
  EXPECT_EQ(names_in(directory_), std::set<std::string>{"gyroglyphicon-3_n_2_2_1_40_0-99.png"});
  const std::string bytes = contents(directory_ / "gyroglyphicon-3_n_2_2_1_40_0-99.png");
  EXPECT_EQ(bytes, expected_bytes(surface));
  EXPECT_EQ(bytes.substr(1, 3), "PNG");

  struct stat status {};
  ASSERT_EQ(stat("gyroglyphicon-3_n_2_2_1_40_0-99.png", &status), 0);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << "a file as the user's others are";
}

TEST_F(PictureFilesInADirectory, NeverReplacesAFileOfThatName) {
  std::ofstream{"taken.png"} << "someone else's";
  const auto files = make_picture_files();
  const PictureFiles::Outcome outcome = files->create_png("taken.png", sample_surface());
  EXPECT_EQ(outcome.result, PictureFiles::Result::name_taken);
  EXPECT_EQ(contents("taken.png"), "someone else's");
  EXPECT_EQ(names_in(directory_), std::set<std::string>{"taken.png"});
}

// A disk that takes only the first few hundred bytes (the file size limit
// stands in for a full disk): the failure is told and no file is left.
TEST_F(PictureFilesInADirectory, AFileTheDiskRefusesLeavesNothingBehind) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{300, 300};
    setrlimit(RLIMIT_FSIZE, &limit);
    const PictureFiles::Outcome outcome = make_picture_files()->create_png("big.png", sample_surface());
    const bool told = outcome.result == PictureFiles::Result::failed && outcome.reason == "File too large";
    std::_Exit(told ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the failure was not told as the system says it";
  EXPECT_TRUE(names_in(directory_).empty());
}

}  // namespace
}  // namespace gyro
