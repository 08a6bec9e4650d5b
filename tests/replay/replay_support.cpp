/*
 * Runs the render tool inside the test process, with string streams in place of the real ones, and
 * reads back the files it writes. A test usually makes a ScratchDirectory, passes paths in it to
 * run_render, and then decodes the results with read_png or read_gif into one palette index per
 * pixel. A file that cannot be opened or decoded comes back as an empty result, not as an
 * exception, so tests should check sizes or frame counts. The directory and its contents go when
 * the ScratchDirectory does.
 */
#include "replay_support.h"

#include <gif_lib.h>
#include <png.h>
#include <stdlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "backends/memory/test_doubles.h"

namespace gyro::replay::testing {

namespace {

// The tool takes ownership of its picture files, while the test keeps its own object to inspect
// later. This wrapper can be destroyed by the tool without touching that object, which must
// outlive the run.
class BorrowedPictureFiles final : public PictureFiles {
 public:
  explicit BorrowedPictureFiles(PictureFiles& files) : files_(files) {}
  Outcome create_png(const std::string& name, const Surface& surface) override {
    return files_.create_png(name, surface);
  }

 private:
  PictureFiles& files_;
};

}  // namespace

ToolRun run_render(const std::vector<std::string>& arguments, const std::string& input,
                   std::function<std::unique_ptr<Display>()> make_window, PictureFiles* picture_files) {
  std::istringstream in{input};
  std::ostringstream out;
  std::ostringstream err;
  Environment environment;
  // The environment holds plain pointers to these local streams, so it must not be used after this
  // function returns.
  environment.in = &in;
  environment.out = &out;
  environment.err = &err;
  environment.make_window = std::move(make_window);
  // Gives the tool the in-memory clock instead of a real one.
  environment.make_clock = [] { return std::make_unique<MemoryClock>(); };
  // Without a caller's object the environment keeps its own default for writing pictures.
  if (picture_files != nullptr) {
    environment.make_picture_files = [picture_files] { return std::make_unique<BorrowedPictureFiles>(*picture_files); };
  }
  ToolRun run;
  run.result = run_tool(arguments, environment);
  run.out = out.str();
  run.err = err.str();
  return run;
}

ScratchDirectory::ScratchDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "gyro-replay-test-XXXXXX").string();
  // mkdtemp writes the name it chose over the six X's, so it needs the string's own writable
  // buffer, and path_ is set only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The overload with an error code reports failure without throwing, which a destructor must not
  // do.
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchDirectory::names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename());
  // The directory is listed in no particular order; sorting lets tests compare with a fixed list.
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_text(const std::string& path) {
  // Binary mode keeps each byte, as this also compares PNG files. A missing file reads as an empty
  // string.
  std::ifstream file{path, std::ios::binary};
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The temporary stream closes at the end of the statement, so the text is in the file before the
// function returns.
void write_text(const std::string& path, const std::string& text) { std::ofstream{path, std::ios::binary} << text; }

namespace {

// Packs a colour as 0xRRGGBB: 255, 128, 0 gives 0xFF8000.
std::uint32_t rgb(unsigned r, unsigned g, unsigned b) { return r << 16 | g << 8 | b; }

// libpng jumps back here on an error; nothing with a destructor lives in it.
bool read_png_into(png_structp png, png_infop info, std::FILE* file, IndexedImage& image) {
  // setjmp returns 0 at first and nonzero when libpng jumps back. The image may be half filled by
  // then, so the caller discards it.
  if (setjmp(png_jmpbuf(png))) return false;
  png_init_io(png, file);
  png_read_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  // Must come before png_read_update_info, which changes info to describe the unpacked rows; this
  // is the depth stored in the file.
  image.bit_depth = png_get_bit_depth(png, info);
  image.is_palette = png_get_color_type(png, info) == PNG_COLOR_TYPE_PALETTE;
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count) != 0) {
    for (int i = 0; i < count; ++i) image.palette.push_back(rgb(colours[i].red, colours[i].green, colours[i].blue));
  }
  // One byte per pixel, whatever the stored depth.
  png_set_packing(png);
  png_read_update_info(png, info);
  image.indices.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
  for (int y = 0; y < image.height; ++y) {
    png_read_row(png, image.indices.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width),
                 nullptr);
  }
  png_read_end(png, nullptr);
  return true;
}

}  // namespace

IndexedImage read_png(const std::string& path) {
  IndexedImage image;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Failure or not, control goes on to the two calls below, which free libpng's structures and
  // close the file.
  if (!read_png_into(png, info, file, image)) image = IndexedImage{};
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  return image;
}

namespace {

bool is_loop_extension(const ExtensionBlock& block) {
  // The length is compared first, because the block's bytes carry no terminator and a shorter
  // block must not be read to 11.
  return block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11 &&
         std::memcmp(block.Bytes, "NETSCAPE2.0", 11) == 0;
}

bool any_loop_extension(const ExtensionBlock* blocks, int count) {
  return std::any_of(blocks, blocks + count, is_loop_extension);
}

}  // namespace

Animation read_gif(const std::string& path) {
  Animation animation;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return animation;
  if (DGifSlurp(gif) == GIF_OK && gif->SColorMap != nullptr) {
    for (int i = 0; i < gif->SColorMap->ColorCount; ++i) {
      const GifColorType& c = gif->SColorMap->Colors[i];
      animation.palette.push_back(rgb(c.Red, c.Green, c.Blue));
    }
    // One canvas serves all frames: a frame may cover only a rectangle, and the pixels outside it
    // stay as the frames before left them.
    IndexedImage canvas;
    canvas.width = gif->SWidth;
    canvas.height = gif->SHeight;
    canvas.indices.assign(static_cast<std::size_t>(canvas.width * canvas.height), 0);
    animation.loops = any_loop_extension(gif->ExtensionBlocks, gif->ExtensionBlockCount);
    for (int f = 0; f < gif->ImageCount; ++f) {
      const SavedImage& frame = gif->SavedImages[f];
      // giflib keeps an extension with the image that follows it, and those after the last image
      // with the file, so both places are searched.
      animation.loops = animation.loops || any_loop_extension(frame.ExtensionBlocks, frame.ExtensionBlockCount);
      const GifImageDesc& d = frame.ImageDesc;
      for (int y = 0; y < d.Height; ++y) {
        for (int x = 0; x < d.Width; ++x) {
          // The frame's own rows are d.Width long, the canvas's canvas.width. On a canvas 10 wide,
          // pixel x 4, y 1 of a frame at Left 3, Top 2 goes to (2 + 1) * 10 + 3 + 4 = 37.
          canvas.indices[static_cast<std::size_t>((d.Top + y) * canvas.width + d.Left + x)] =
              frame.RasterBits[y * d.Width + x];
        }
      }
      animation.frames.push_back(canvas);
      GraphicsControlBlock control{};
      // A frame without a control block gets -1, so delays keeps one entry per frame; other values
      // are in hundredths of a second.
      animation.delays.push_back(DGifSavedExtensionToGCB(gif, f, &control) == GIF_OK ? control.DelayTime : -1);
    }
  }
  DGifCloseFile(gif, &error);
  return animation;
}

}  // namespace gyro::replay::testing
