#include "backends/sdl/window_title.h"

#include "models/display/picture_title.h"

namespace gyro {

std::optional<TitleChange> WindowTitle::due(std::uint64_t now_ms) const {
  if (!passes_) return std::nullopt;
  const PassCount count = passes_();
  if (count.stopped == shown_stopped_ && now_ms - shown_ms_ < title_interval_ms) return std::nullopt;
  TitleChange change{picture_title(count.passes, count.stopped), count.stopped};
  if (change.text == shown_) return std::nullopt;
  return change;
}

void WindowTitle::shown(TitleChange change, std::uint64_t now_ms) {
  shown_ = std::move(change.text);
  shown_ms_ = now_ms;
  shown_stopped_ = change.stopped;
}

}  // namespace gyro
