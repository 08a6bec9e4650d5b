/*
 * Turns a drawing into a finished file, either a PNG of the surface as it stands or a GIF recorded
 * while the drawing advances. For a PNG, finish_file both writes and commits. For a GIF it only
 * commits, so draw_animation must have written the whole animation first. Each of them takes the
 * file's descriptor, which can be handed out only once.
 */
#include "replay/images/picture_outputs.h"

#include <memory>

#include "services/graphics.h"
#include "replay/images/image_files.h"

namespace gyro::replay {
namespace {

Drawn draw_frames(ChunkedDrawing& drawing, GifAnimation& animation, std::uint64_t passes, const Options& options,
                  const EndingOf& ending_of) {
  const auto frames = static_cast<std::uint64_t>(options.frames);
  Ending ending = Ending::complete;
  for (std::uint64_t j = 1; j <= frames && ending == Ending::complete; ++j) {
    const std::uint64_t pass = options.spacing == FrameSpacing::linear ? frame_pass(j, frames, passes)
                                                                       : geometric_frame_pass(j, frames, passes);
    ending = ending_of(drawing.draw_to(pass));
    // Leaves without finishing the animation, so what has been written so far is not a complete
    // GIF.
    if (ending == Ending::ended_early) return {ending, {}};
    // The second argument marks the last frame. With 10 frames and a stop during the fourth, frame
    // 4 is marked and the loop ends there.
    const Status added = animation.add_frame(graphics_surface(), j == frames || ending == Ending::stopped);
    if (!added) return failed(added.error());
  }
  if (const Status finished = animation.finish(); !finished) return failed(finished.error());
  return {ending, {}};
}

}  // namespace

std::string cannot_write(const FileReplacement& file, const Failure& failure) {
  return "cannot write '" + file.target().string() + "': " + failure.reason;
}

Status finish_file(FileReplacement& file, const Options& options) {
  if (options.format == ImageFormat::png) {
    const Status written = write_png(file.take_descriptor(), graphics_surface(), options.scale);
    if (!written) return Failure{cannot_write(file, written.error())};
  }
  return file.commit();
}

Drawn draw_animation(FileReplacement& file, ChunkedDrawing& drawing, std::uint64_t passes, const Options& options,
                     const EndingOf& ending_of) {
  // GIF delays count hundredths of a second, so milliseconds are rounded to the nearest ten: 24
  // gives 2, 25 gives 3, and 4 gives 0.
  const GifAnimation::Timing timing{options.delay_ms ? (*options.delay_ms + 5) / 10 : GifAnimation::frame_delay,
                                    options.loop};
  Expected<std::unique_ptr<GifAnimation>> animation =
      GifAnimation::open(file.take_descriptor(), graphics_surface(), options.scale, timing);
  if (!animation) return failed({cannot_write(file, animation.error())});
  Drawn drawn = draw_frames(drawing, **animation, passes, options, ending_of);
  // draw_frames does not know the file, so its bare reason gets the file's name here.
  if (drawn.ending == Ending::failed) drawn.reason = cannot_write(file, {drawn.reason});
  return drawn;
}

}  // namespace gyro::replay
