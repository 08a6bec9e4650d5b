// A gallery (--gallery DIR): a thumbnail per line equal to that line's
// picture on a sheet, the index, and the web page copied beside them; a page
// found nowhere is told and the rest still written.
#include "replay/images/gallery.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "replay_support.h"

namespace gyro::replay::testing {
namespace {

struct GalleryRun {
  ToolResult result;
  std::string out;
  std::string err;
};

// Runs the tool on empty standard input, with the places to look for the web page given in order
// of search. The environment holds pointers to the local streams, so their text is copied into the
// result before they go. Three cores are set so that the run does not depend on the machine.
GalleryRun make_gallery(const std::vector<std::string>& arguments, std::vector<std::filesystem::path> page_places) {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  Environment environment;
  environment.in = &in;
  environment.out = &out;
  environment.err = &err;
  environment.cores = 3;
  environment.web_page_places = std::move(page_places);
  const ToolResult result = run_tool(arguments, environment);
  return {result, out.str(), err.str()};
}

// getline drops the newlines, and a newline at the end of the text adds no empty line, so the size
// is the number of lines printed.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in{text};
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(Gallery, HoldsAThumbnailPerLineTheIndexAndTheWebPage) {
  ScratchDirectory directory;
  write_text(directory.file("page.html"), "<!doctype html><title>the page</title>\n");
  const std::string gallery = directory.file("gallery");
  // The first place does not exist and the second does: the search has to go on past a miss, and
  // without a word about it.
  const GalleryRun run =
      make_gallery({"--quiet", "--random", "4", "--seed", "8", "--passes", "20000", "--gallery", gallery},
                   {directory.file("nowhere.html"), directory.file("page.html")});
  ASSERT_EQ(run.result.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  // The random lines are known only from standard output. They are read back from there, and
  // everything below is checked against them.
  const std::vector<std::string> lines = lines_of(run.out);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(read_text(gallery + "/gyroglyphicon.html"), "<!doctype html><title>the page</title>\n");
  const std::string index = read_text(gallery + "/index.html");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    // Thumbnails are numbered from 1, in the order in which the lines were printed.
    const std::string number = std::to_string(i + 1);
    // The same picture as the line's tile on a sheet at a quarter of the size.
    ASSERT_EQ(run_render({"--quiet", "--passes", "20000", "--sheet", "1", "--scale", "1/4", "-o",
                          directory.file("tile.png"), lines[i]})
                  .result.status,
              0);
    // A quarter of 640 x 480 is 160 x 120. The palettes are compared as well as the indices, since
    // equal indices under different palettes would be different pictures.
    const IndexedImage thumbnail = read_png(gallery + "/picture-" + number + ".png");
    const IndexedImage tile = read_png(directory.file("tile.png"));
    EXPECT_TRUE(thumbnail.is_palette);
    EXPECT_EQ(thumbnail.width, 160);
    EXPECT_EQ(thumbnail.height, 120);
    EXPECT_EQ(thumbnail.indices, tile.indices);
    EXPECT_EQ(thumbnail.palette, tile.palette);
    // The line goes into the link's fragment, where a blank must be written %20: \"1 n 2\" becomes
    // \"1%20n%202\". The search goes on from the place just replaced, which holds no blank any
    // more, so the loop moves forward and ends.
    std::string encoded = lines[i];
    for (std::size_t at = encoded.find(' '); at != std::string::npos; at = encoded.find(' ', at)) {
      encoded.replace(at, 1, "%20");
    }
    // The ampersand before \"passes\" is written as an entity because it stands in an HTML
    // attribute; the browser turns it back into a plain one when the link is followed.
    EXPECT_NE(index.find("<a href=\"gyroglyphicon.html#" + encoded + "&amp;passes=20000\">"), std::string::npos);
    EXPECT_NE(index.find("<img src=\"picture-" + number + ".png\" width=\"160\" height=\"120\" alt=\"Picture " +
                         number + "\">"),
              std::string::npos);
    EXPECT_NE(index.find("<span class=\"line\">" + lines[i] + "</span>"), std::string::npos);
  }
}

// With no --passes there is no number to copy into the link, so it must come from the drawing
// itself: this line's picture stops changing after 65540 passes. The list of page places is empty
// here, and the run still succeeds.
TEST(Gallery, WithoutPassesLinksEachLineWithThePassesItStoppedChangingAfter) {
  ScratchDirectory directory;
  const std::string gallery = directory.file("g");
  const GalleryRun run = make_gallery({"--quiet", "--gallery", gallery, "1 n 2 2 1 2 0"}, {});
  ASSERT_EQ(run.result.status, 0) << run.err;
  EXPECT_NE(read_text(gallery + "/index.html")
                .find("<a href=\"gyroglyphicon.html#1%20n%202%202%201%202%200&amp;passes=65540\">"),
            std::string::npos);
  EXPECT_NE(read_text(gallery + "/index.html").find("<span class=\"passes\">65540 passes</span>"), std::string::npos);
}

TEST(Gallery, WithTheWebPageNowhereSaysSoAndStillWritesTheIndex) {
  ScratchDirectory directory;
  const std::string gallery = directory.file("g");
  const GalleryRun run =
      make_gallery({"--quiet", "--passes", "10", "--gallery", gallery, "1 n 2 2 1 2 0"}, {directory.file("a.html")});
  // A missing page is told even under --quiet, but it is no failure: the status stays 0, because
  // the index and the thumbnails are complete.
  EXPECT_EQ(run.result.status, 0);
  EXPECT_EQ(run.err, "gyroglyphicon-render: --gallery: the web page gyroglyphicon.html was not found (looked for " +
                         directory.file("a.html") +
                         "); the index is written, but its links open nothing until the page is beside it: build it "
                         "with 'make web' and copy it there\n");
  // A directory is listed in no particular order, so the names are sorted before they are
  // compared.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(gallery)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"index.html", "picture-1.png"}));
}

// A plain file already has the gallery's name, so the directory cannot be made. The message is
// compared only up to the colon, since the system's reason follows it, and the file in the way
// must keep its contents.
TEST(Gallery, InADirectoryThatCannotBeMadeFailsBeforeDrawing) {
  ScratchDirectory directory;
  write_text(directory.file("taken"), "a file, not a directory");
  const GalleryRun run = make_gallery({"--quiet", "--gallery", directory.file("taken"), "1 n 2 2 1 2 0"}, {});
  EXPECT_EQ(run.result.status, 1);
  EXPECT_EQ(
      run.err.rfind("gyroglyphicon-render: cannot make the gallery's directory '" + directory.file("taken") + "': ", 0),
      0u)
      << run.err;
  EXPECT_EQ(read_text(directory.file("taken")), "a file, not a directory");
}

}  // namespace
}  // namespace gyro::replay::testing
