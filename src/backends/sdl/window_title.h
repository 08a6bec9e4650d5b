#pragma once
// The window's title: how many passes the picture has, from the count the
// program's entry hands in. Redrawn this often at most while the count runs
// (a title change costs the server a property change and the window manager
// a redraw), at once when drawing stops.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "services/keys.h"

namespace gyro {

inline constexpr std::uint64_t title_interval_ms = 250;

struct TitleChange {
  std::string text;
  bool stopped = false;
};

class WindowTitle {
 public:
  // passes: empty for a title that never counts.
  explicit WindowTitle(std::function<PassCount()> passes) : passes_(std::move(passes)) {}

  // The title to set at now_ms, if it is due and says something new.
  std::optional<TitleChange> due(std::uint64_t now_ms) const;
  void shown(TitleChange change, std::uint64_t now_ms);
  // The window is gone: the next one is titled anew.
  void forget() { shown_.clear(); }

 private:
  std::function<PassCount()> passes_;
  std::string shown_;
  std::uint64_t shown_ms_ = 0;
  bool shown_stopped_ = false;
};

}  // namespace gyro
