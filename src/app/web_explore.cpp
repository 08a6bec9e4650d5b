#include "app/web_explore.h"

#include <emscripten.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "backends/memory/headless.h"
#include "engine/arm_table.h"
#include "engine/parameters.h"
#include "models/surface.h"
#include "models/whole_number.h"
#include "replay/lines/random_lines.h"
#include "replay/drawing/render.h"
#include "replay/images/sheet.h"
#include "replay/tool.h"
#include "replay/lines/vary.h"
#include "services/graphics.h"
#include "services/installed_backends.h"
#include "services/keys.h"

// The page's side of each call is in web/explore.js, under GyroExplore.

// clang-format off
EM_JS(double, explore_fresh_seed, (), { return GyroExplore.freshSeed(); });
EM_JS(void, explore_open_gallery, (double seed, const char* passes), {
  GyroExplore.openGallery(seed, UTF8ToString(passes));
});
EM_JS(void, explore_batch, (int first, int count, int done), { GyroExplore.batch(first, count, done !== 0); });
EM_ASYNC_JS(void, explore_wait_more, (), { await GyroExplore.waitMore(); });
EM_ASYNC_JS(void, explore_give_turn, (), { await GyroExplore.giveTurn(); });
EM_JS(void, explore_open_neighbours, (const char* line, double passes, double drawn, int count), {
  GyroExplore.openNeighbours(UTF8ToString(line), passes, drawn, count);
});
EM_JS(void, explore_neighbours_done, (), { GyroExplore.neighboursDone(); });
EM_JS(void, explore_picture, (int strip, int index, const char* caption, const char* line, double passes,
                              const std::uint8_t* pixels, int width, int height, const std::uint32_t* palette), {
  GyroExplore.picture(strip === 0 ? 'gallery' : 'neighbours', index, UTF8ToString(caption), UTF8ToString(line),
                      passes, HEAPU8.subarray(pixels, pixels + width * height), width, height,
                      HEAPU32.subarray(palette >> 2, (palette >> 2) + 16));
});
// clang-format on

namespace gyro {
namespace {

constexpr int gallery_batch = 12;
// Thumbnails of 160 x 120 in the gallery, neighbours of 80 x 60.
constexpr int gallery_reduction = 4;
constexpr int neighbour_reduction = 8;
enum Strip { gallery_strip = 0, neighbour_strip = 1 };

// The browser gets its turn about once a frame while thumbnails are drawn,
// so that the page stays alive and a click is followed at once.
class Turns {
 public:
  void maybe_give() {
    const double now = emscripten_get_now();
    if (now - last_ < frame_ms) return;
    explore_give_turn();
    last_ = emscripten_get_now();
  }

 private:
  static constexpr double frame_ms = 15;
  double last_ = emscripten_get_now();
};

struct Thumbnail {
  ColourGrid picture;
  std::uint64_t passes = 0;
};

// On headless backends, which must be installed: the line's picture after
// the passes, or once it stops changing, made smaller by "lit wins".
Thumbnail draw_thumbnail(const replay::SummaryLine& line, std::optional<std::uint64_t> passes, int reduction,
                         Turns& turns) {
  replay::set_up_picture(line);
  replay::ChunkedDrawing drawing{[&](std::uint64_t) { turns.maybe_give(); }};
  Thumbnail thumbnail;
  if (passes) {
    drawing.draw_to(*passes);
    thumbnail.passes = *passes;
  } else {
    thumbnail.passes = replay::draw_until_settled(line, drawing).passes;
  }
  thumbnail.picture = replay::sheet_picture(graphics_surface(), reduction);
  return thumbnail;
}

// With the passes its link opens it with.
void send(Strip strip, int index, const std::string& caption, const replay::SummaryLine& line, std::uint64_t passes,
          const Thumbnail& thumbnail) {
  explore_picture(strip, index, caption.c_str(), replay::line_text(line).c_str(), static_cast<double>(passes),
                  thumbnail.picture.colours.data(), thumbnail.picture.width, thumbnail.picture.height,
                  standard_palette.data());
}

HeadlessBackends& headless() {
  static HeadlessBackends backends;
  return backends;
}

// What the replay's picture leaves in the engine and the services, kept
// while thumbnails are drawn on the headless backends, and put back after:
// the surface, the parameters and arm table (the page's line comes from
// them), and the pass count.
class ReplayKept {
 public:
  explicit ReplayKept(const Backends& backends)
      : backends_(backends),
        surface_(std::make_unique<Surface>(graphics_surface())),
        picture_(picture),
        arms_(std::make_unique<ArmTable>(arms)),
        count_(passes_drawn()) {
    install_backends(headless().backends(polls_per_look_in_real_use));
  }
  ~ReplayKept() {
    graphics_surface() = *surface_;
    picture = picture_;
    arms = *arms_;
    install_backends(backends_);
    // The replay's drawing is over: its count stands as it was.
    note_drawing_stopped(count_.passes);
  }
  ReplayKept(const ReplayKept&) = delete;
  ReplayKept& operator=(const ReplayKept&) = delete;

 private:
  const Backends& backends_;
  std::unique_ptr<Surface> surface_;
  PictureParameters picture_;
  std::unique_ptr<ArmTable> arms_;
  PassCount count_;
};

int refuse(const std::string& message) {
  show_page_message(message);
  report_page_state("refused");
  return replay::exit_status::bad_input;
}

constexpr std::string_view gallery_word = "gallery";
constexpr std::string_view seed_field = "gallery&seed=";

}  // namespace

bool is_gallery_request(const PageRequest& request) {
  return request.line == gallery_word || request.line.rfind(seed_field, 0) == 0;
}

int run_page_gallery(const PageRequest& request) {
  std::uint32_t seed = 0;
  if (request.line == gallery_word) {
    seed = static_cast<std::uint32_t>(explore_fresh_seed());
  } else {
    const std::optional<std::uint64_t> given =
        whole_number(std::string_view{request.line}.substr(seed_field.size()), 0, replay::largest_seed);
    if (!given) return refuse("the gallery's seed must be a whole number from 0 to 4294967295");
    seed = static_cast<std::uint32_t>(*given);
  }
  std::optional<std::uint64_t> passes;
  if (!request.passes.empty()) {
    passes = whole_number(request.passes, 0, replay::most_passes);
    if (!passes) return refuse("passes must be a whole number from 0 to " + std::to_string(replay::most_passes));
  }
  explore_open_gallery(seed, request.passes.c_str());
  report_page_state("gallery");
  install_backends(headless().backends(polls_per_look_in_real_use));
  Turns turns;
  for (int first = 0;; first += gallery_batch) {
    explore_batch(first, gallery_batch, 0);
    for (int i = first; i < first + gallery_batch; ++i) {
      const replay::SummaryLine line = replay::random_picture(seed, static_cast<std::uint64_t>(i)).line;
      const Thumbnail thumbnail = draw_thumbnail(line, passes, gallery_reduction, turns);
      send(gallery_strip, i, "Picture " + std::to_string(i + 1), line, thumbnail.passes, thumbnail);
      turns.maybe_give();
    }
    explore_batch(first, gallery_batch, 1);
    explore_wait_more();
  }
}

void show_neighbours(const replay::SummaryLine& line, std::uint64_t passes, const Backends& backends) {
  const std::vector<replay::Neighbour> found = replay::neighbours(line);
  // Past the most a drawing without a count gets, the thumbnails would keep
  // the page busy for long: they stop there, their links do not.
  const std::uint64_t drawn = std::min(passes, replay::settle_bound);
  explore_open_neighbours(replay::line_text(line).c_str(), static_cast<double>(passes), static_cast<double>(drawn),
                          static_cast<int>(found.size()));
  {
    const ReplayKept kept{backends};
    Turns turns;
    for (std::size_t i = 0; i < found.size(); ++i) {
      const Thumbnail thumbnail = draw_thumbnail(found[i].line, drawn, neighbour_reduction, turns);
      send(neighbour_strip, static_cast<int>(i), found[i].field + "=" + std::to_string(found[i].value), found[i].line,
           passes, thumbnail);
      turns.maybe_give();
    }
  }
  explore_neighbours_done();
}

}  // namespace gyro
