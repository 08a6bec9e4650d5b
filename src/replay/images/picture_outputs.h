#pragma once
// The file one line's picture goes to: a PNG of the surface the drawing
// left, or a GIF animation whose frames are taken as it is drawn.
#include <cstdint>
#include <functional>
#include <string>

#include "replay/expected.h"
#include "replay/images/output_file.h"
#include "replay/drawing/render.h"
#include "replay/tool.h"

namespace gyro::replay {

// stopped: Esc in the window, which keeps the picture as it stands.
enum class Ending { complete, stopped, ended_early, failed };

struct Drawn {
  Ending ending = Ending::complete;
  std::string reason;
};

inline Drawn failed(const Failure& failure) { return {Ending::failed, failure.reason}; }

std::string cannot_write(const FileReplacement& file, const Failure& failure);

// A GIF is written frame by frame as it is drawn; a PNG from the surface
// the drawing left. Then the file takes the target's place.
Status finish_file(FileReplacement& file, const Options& options);

// How a drawing that did or did not reach its target ended.
using EndingOf = std::function<Ending(bool drawn_to_the_end)>;

// Draws the line's passes into an animation of options.frames frames. A
// stop by Esc makes the picture as it stands the last frame.
Drawn draw_animation(FileReplacement& file, ChunkedDrawing& drawing, std::uint64_t passes, const Options& options,
                     const EndingOf& ending_of);

}  // namespace gyro::replay
