/*
 * Writes a gallery directory: thumbnails first, then an index page and a copy of the web page it
 * links to. Gallery::begin makes the directory, each add writes one PNG and then remembers an
 * entry in memory, and finish turns those entries into HTML, so it has to come after the last add.
 * The index shows pictures in the order they were added. Every output file goes through a
 * FileReplacement and appears under its name only when committed.
 */
#include "replay/images/gallery.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "models/surface.h"
#include "replay/images/image_files.h"
#include "replay/images/output_file.h"
#include "replay/images/picture_outputs.h"
#include "replay/images/temporary_files.h"
#include "replay/lines/vary.h"

namespace gyro::replay {
namespace {

// What a browser reads in an address's fragment without change: the line's
// digits, letters and signs; a blank becomes %20.
std::string fragment_encoded(const std::string& text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : text) {
    // std::isalnum is undefined for a negative char, and the shift and mask below need a value
    // from 0 to 255.
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) != 0 || c == '-' || c == '_' || c == '.' || c == '~') {
      encoded += c;
    } else {
      // One byte becomes a percent sign and two hex digits: '&' is 0x26, so it gives hex[2] and
      // hex[6], "%26", and cannot be taken for the separator that page_link puts before the pass
      // count.
      encoded += '%';
      encoded += hex[byte >> 4];
      encoded += hex[byte & 0x0F];
    }
  }
  return encoded;
}

// Fit for element text and for attributes in double quotes; a single quote passes unchanged, so no
// attribute filled from this may be single-quoted. The text is read once, so the '&' of an entity
// just added is not escaped again.
std::string html_escaped(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// The page's colours: light grey on near black, as the web page has them.
constexpr const char* index_head =
    "<!doctype html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
    "<title>GYROGLYPHICON gallery</title>\n"
    "<style>\n"
    "  html, body { margin: 0; background: #202020; color: #dddddd; font: 14px sans-serif; }\n"
    "  main { padding: 8px 16px; }\n"
    "  h1 { font-size: 1.3em; }\n"
    "  ol { list-style: none; margin: 0; padding: 0; display: grid; gap: 12px;\n"
    "       grid-template-columns: repeat(auto-fill, minmax(var(--thumbnail), 1fr)); }\n"
    "  a { display: flex; flex-direction: column; gap: 4px; color: #dddddd; text-decoration: none; padding: 4px;\n"
    "      border-radius: 4px; }\n"
    "  a:hover { background: #303030; }\n"
    "  a:focus-visible { outline: 3px solid #ffff55; outline-offset: 1px; }\n"
    "  img { image-rendering: pixelated; max-width: 100%; height: auto; background: #000000; }\n"
    "  .line { font-family: monospace; overflow-wrap: anywhere; }\n"
    "  .passes { color: #aaaaaa; }\n"
    "</style>\n"
    "</head>\n";

// The link is encoded twice, for two readers: page_link encodes it as an address, then
// html_escaped turns its "&passes=" into "&amp;passes=", which the browser undoes before following
// it. The width and height let the browser lay out the grid before the images load.
std::string index_entry(const GalleryEntry& entry) {
  const std::string line = line_text(entry.line);
  const std::string number = std::to_string(entry.line_number);
  return "<li><a href=\"" + html_escaped(page_link(entry.line, entry.passes)) + "\">\n" + "<img src=\"" +
         thumbnail_name(entry.line_number) + "\" width=\"" + std::to_string(entry.width) + "\" height=\"" +
         std::to_string(entry.height) + "\" alt=\"Picture " + number + "\">\n" + "<span class=\"line\">" +
         html_escaped(line) + "</span>\n" + "<span class=\"passes\">" + std::to_string(entry.passes) +
         " passes</span></a></li>\n";
}

// Through a file that takes the target's place only once it is whole.
Status write_file(const std::filesystem::path& path, const std::string& bytes) {
  Expected<FileReplacement> file = FileReplacement::begin(path);
  if (!file) return file.error();
  Expected<std::FILE*> stream = write_stream(file->take_descriptor());
  if (!stream) return Failure{cannot_write(*file, stream.error())};
  // Cleared so that the message below cannot report an error left over from an earlier call; if
  // the failure sets none, EIO stands in.
  errno = 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), *stream) == bytes.size();
  // Closed even after a failed write, or the stream would leak. The result counts as well, because
  // buffered bytes may reach the file only now, and a full disk may show only here.
  const bool closed = std::fclose(*stream) == 0;
  if (!written || !closed) return Failure{cannot_write(*file, {std::strerror(errno != 0 ? errno : EIO)})};
  return file->commit();
}

// An empty file is a success with an empty string; only a file that cannot be opened or a stream
// gone bad is a failure.
Expected<std::string> read_file(const std::filesystem::path& path) {
  std::ifstream in{path, std::ios::binary};
  std::string bytes;
  if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) return Failure{"cannot read '" + path.string() + "'"};
  return bytes;
}

}  // namespace

// Only the line is encoded. The '&' before "passes=" stays raw, and since fragment_encoded leaves
// none in the line, it is the only one in the address.
std::string page_link(const SummaryLine& line, std::uint64_t passes) {
  return std::string{web_page_name} + "#" + fragment_encoded(line_text(line)) + "&passes=" + std::to_string(passes);
}

// Gallery::add and index_entry both take the name from here, which keeps file and link in step.
// Two pictures with the same line number would share one file.
std::string thumbnail_name(int line_number) { return "picture-" + std::to_string(line_number) + ".png"; }

std::string gallery_index(const std::vector<GalleryEntry>& entries) {
  // The first picture's width sets the narrowest grid column, but never below 120 pixels, which
  // leaves room for the text: 160 stays 160, while 40, or no entries at all, gives 120.
  const int width = entries.empty() ? 0 : entries.front().width;
  std::string html = index_head;
  html += "<body>\n<main style=\"--thumbnail: " + std::to_string(std::max(width, 120)) + "px\">\n";
  html += "<h1>GYROGLYPHICON: " + std::to_string(entries.size()) + (entries.size() == 1 ? " picture" : " pictures") +
          "</h1>\n";
  html += "<p>Each picture opens in the web page (" + std::string{web_page_name} +
          ", beside this file), drawn live from its line for as many passes.</p>\n";
  html += "<ol>\n";
  for (const GalleryEntry& entry : entries) html += index_entry(entry);
  html += "</ol>\n</main>\n</body>\n</html>\n";
  return html;
}

std::optional<std::filesystem::path> find_web_page(const std::vector<std::filesystem::path>& places) {
  for (const std::filesystem::path& place : places) {
    std::error_code error;
    // With an error_code the test does not throw: a place that is missing or cannot be examined
    // just counts as not holding the page, and the search goes on.
    if (std::filesystem::is_regular_file(place, error)) return place;
  }
  return std::nullopt;
}

Expected<std::unique_ptr<Gallery>> Gallery::begin(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  // The second test catches a path that exists but is no directory, should create_directories not
  // report it as an error.
  if (error || !std::filesystem::is_directory(directory)) {
    return Failure{"cannot make the gallery's directory '" + directory.string() +
                   "': " + (error ? error.message() : std::string{"not a directory"})};
  }
  // The constructor is private, so std::make_unique could not call it.
  return std::unique_ptr<Gallery>{new Gallery{directory}};
}

Status Gallery::add(const Picture& picture, const LineOutcome& outcome) {
  Expected<FileReplacement> file = FileReplacement::begin(directory_ / thumbnail_name(picture.line_number));
  if (!file) return file.error();
  // Scale 1: the outcome's picture is stored pixel for pixel, in the size it already has.
  const Status written = write_png(file->take_descriptor(), outcome.picture, standard_palette, 1);
  if (!written) return Failure{cannot_write(*file, written.error())};
  if (const Status committed = file->commit(); !committed) return committed;
  // Reached only once the thumbnail is committed, so the index never shows a picture whose file
  // failed. The pass count is the outcome's own, and the link repeats it.
  entries_.push_back(
      {picture.line_number, picture.line, outcome.passes, outcome.picture.width, outcome.picture.height});
  return done();
}

// The index is written before the page is looked for, so a missing page still leaves a complete
// index and returns success. A page that is found but cannot be read or written is a failure.
Status Gallery::finish(const std::vector<std::filesystem::path>& page_places, std::ostream& err) {
  if (const Status index = write_file(directory_ / "index.html", gallery_index(entries_)); !index) return index;
  const std::optional<std::filesystem::path> page = find_web_page(page_places);
  if (!page) {
    std::string looked;
    for (const std::filesystem::path& place : page_places) looked += (looked.empty() ? "" : ", ") + place.string();
    err << tool_name << ": --gallery: the web page " << web_page_name << " was not found"
        << (looked.empty() ? std::string{} : " (looked for " + looked + ")")
        << "; the index is written, but its links open nothing until the page is beside it: build it with "
           "'make web' and copy it there\n";
    return done();
  }
  const Expected<std::string> bytes = read_file(*page);
  if (!bytes) return bytes.error();
  // The copy gets the name the links use, whatever the source was called. The bytes are all in
  // memory by now, so the source may even be this same file.
  return write_file(directory_ / web_page_name, *bytes);
}

}  // namespace gyro::replay
