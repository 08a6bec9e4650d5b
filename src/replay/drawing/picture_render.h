#pragma once
// One line drawn into its picture: on the headless backends, or live in the
// window or the terminal; into its file, or kept for a contact sheet.
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "replay/lines/line_reader.h"
#include "replay/messages.h"
#include "replay/jobs/parallel.h"
#include "replay/images/picture_outputs.h"
#include "replay/drawing/picture_workers.h"
#include "replay/progress.h"
#include "replay/tool.h"

namespace gyro::replay {

class WatchedWindow;

class PictureRender {
 public:
  // Messages go to err, which is standard error or, for a line drawn among
  // others at once, kept to be told in the order of the lines.
  // workers: the cores the line's passes are drawn on (the window: one).
  PictureRender(const Picture& picture, const Options& options, const Environment& environment, std::ostream& err,
                unsigned workers)
      : picture_(picture),
        options_(options),
        environment_(environment),
        err_(err),
        messages_(err, picture.line_number),
        workers_(thread_workers(workers)) {}

  // The line into its file (or only shown), told and ended as the options ask.
  ToolResult run();
  // For a sheet: no file of its own, the picture kept.
  LineOutcome run_for_sheet();

 private:
  std::unique_ptr<ProgressBar> progress_bar(const std::string& what, std::uint64_t total) const;
  // Nothing when a signal ended it.
  std::optional<Settling> settle_headless();
  Drawn draw(std::optional<std::uint64_t> passes, FileReplacement* file);
  Drawn draw_with(ChunkedDrawing& drawing, std::optional<std::uint64_t> passes, FileReplacement* file);
  // Esc, not a close of the window nor a signal.
  bool stopped_by_esc() const;
  Ending went_on(bool drawn_to_the_end) const;
  // What follows a complete (or stopped) drawing: the file finished, the
  // stop told, the picture held until Esc.
  ToolResult finish(const Drawn& drawn, std::optional<FileReplacement>& file);
  void say_stopped(const FileReplacement* file) const;
  ToolResult failure(const Failure& failure) const;
  ToolResult ended_early(bool file_wanted) const;

  const Picture& picture_;
  const Options& options_;
  const Environment& environment_;
  std::ostream& err_;
  Messages messages_;
  const WatchedWindow* window_ = nullptr;
  std::uint64_t stopped_at_ = 0;
  // Without --passes: those after which the picture stopped changing.
  std::uint64_t settled_passes_ = 0;
  // A single line's passes on several cores; none in the window.
  std::unique_ptr<PassWorkers> workers_;
  unsigned workers() const { return workers_ ? workers_->count() : 1u; }
};

}  // namespace gyro::replay
