#pragma once
// What the replay tests share: the tool run on in-memory streams, a scratch
// directory, and the written images read back with libpng and giflib.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "services/backends.h"
#include "backends/memory/test_doubles.h"
#include "replay/tool.h"

namespace gyro::replay::testing {

struct ToolRun {
  ToolResult result;
  std::string out;
  std::string err;
};

// The tool with these arguments and standard input; --window gets the given
// display (and a clock that stands still), when one is given, and s in its
// still picture saves into picture_files (borrowed), when given.
ToolRun run_render(const std::vector<std::string>& arguments, const std::string& input = "",
                   std::function<std::unique_ptr<Display>()> make_window = {},
                   PictureFiles* picture_files = nullptr);

// Hands a test's display to the tool, which owns the one it is given.
class BorrowedDisplay final : public Display {
 public:
  explicit BorrowedDisplay(MemoryDisplay& display) : display_(display) {}
  std::optional<std::string> open() override { return display_.open(); }
  void present(const Surface& surface) override { display_.present(surface); }
  void pump_events(Keyboard& keyboard) override { display_.pump_events(keyboard); }
  void wait_events(Keyboard& keyboard, int timeout_ms) override { display_.wait_events(keyboard, timeout_ms); }
  void close() override { display_.close(); }

 private:
  MemoryDisplay& display_;
};

// A fresh directory, removed with everything in it at the end of the test.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  std::string file(const std::string& name) const { return (path_ / name).string(); }
  // The names in it, sorted.
  std::vector<std::string> names() const;

 private:
  std::filesystem::path path_;
};

std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);

struct IndexedImage {
  int width = 0;
  int height = 0;
  int bit_depth = 0;
  // 0xRRGGBB per palette entry.
  std::vector<std::uint32_t> palette;
  // One colour number per pixel, row by row.
  std::vector<std::uint8_t> indices;
  bool is_palette = false;
};

// Empty (width 0) when the file is not a readable PNG.
IndexedImage read_png(const std::string& path);

struct Animation {
  std::vector<std::uint32_t> palette;
  // Each frame drawn over the ones before, as a viewer shows it.
  std::vector<IndexedImage> frames;
  // Each frame's time, in hundredths of a second.
  std::vector<int> delays;
  bool loops = false;
};

Animation read_gif(const std::string& path);

}  // namespace gyro::replay::testing
