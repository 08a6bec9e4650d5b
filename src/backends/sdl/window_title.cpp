#include "backends/sdl/window_title.h"

#include "models/display/picture_title.h"
#include "services/picture_files.h"

namespace gyro {

std::optional<TitleChange> WindowTitle::due(std::uint64_t now_ms) const {
  if (!passes_) return std::nullopt;
  const PassCount count = passes_();
  // A still title changes only at a key, and is shown at once.
  if (!count.stopped && !shown_stopped_ && now_ms - shown_ms_ < title_interval_ms) return std::nullopt;
  TitleChange change{picture_title(count.passes, count.stopped, count.tempo, picture_note()), count.stopped};
  if (change.text == shown_) return std::nullopt;
  return change;
}

void WindowTitle::shown(TitleChange change, std::uint64_t now_ms) {
  shown_ = std::move(change.text);
  shown_ms_ = now_ms;
  shown_stopped_ = change.stopped;
}

}  // namespace gyro
