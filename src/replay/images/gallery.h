#pragma once
// A gallery (--gallery DIR): one thumbnail PNG per line, an index page that
// shows them in a grid with each line and its pass count, and beside it a
// copy of the web page, to which each thumbnail links with its line and
// passes, so that a click draws that very picture live. The index is plain
// HTML: no script, nothing fetched, it works from disk.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "replay/expected.h"
#include "replay/lines/line_reader.h"
#include "replay/jobs/parallel.h"
#include "replay/tool.h"

namespace gyro::replay {

// Thumbnails are the pictures this many times smaller, unless --scale 1/K
// says otherwise: 160 x 120.
inline constexpr int default_thumbnail_reduction = 4;
inline constexpr const char* web_page_name = "gyroglyphicon.html";

// "gyroglyphicon.html#3%20n%202%202%203%2040%207%2012%200&passes=65540": the
// page's address for a line drawn so many passes.
std::string page_link(const SummaryLine& line, std::uint64_t passes);

// The thumbnail's file name in the gallery's directory.
std::string thumbnail_name(int line_number);

struct GalleryEntry {
  int line_number = 0;
  SummaryLine line;
  std::uint64_t passes = 0;
  int width = 0;
  int height = 0;
};

// The index page for these entries, in order.
std::string gallery_index(const std::vector<GalleryEntry>& entries);

// The first of the places that holds the page; nothing when none does.
std::optional<std::filesystem::path> find_web_page(const std::vector<std::filesystem::path>& places);

class Gallery {
 public:
  // Makes the directory when it is not there yet.
  static Expected<std::unique_ptr<Gallery>> begin(const std::filesystem::path& directory);

  // The line's thumbnail, written at once.
  Status add(const Picture& picture, const LineOutcome& outcome);
  // The index, and the page copied from the first place that has it. A page
  // found nowhere leaves the links without their page: that is told, not a
  // failure.
  Status finish(const std::vector<std::filesystem::path>& page_places, std::ostream& err);

 private:
  explicit Gallery(std::filesystem::path directory) : directory_(std::move(directory)) {}

  std::filesystem::path directory_;
  std::vector<GalleryEntry> entries_;
};

}  // namespace gyro::replay
