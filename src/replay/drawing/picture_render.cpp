/*
 * Draws one line into its picture and turns the way the drawing ended into a result for the
 * caller. run() works live or headless and can write a file, while run_for_sheet() is headless and
 * hands the picture back. Both install backends, then call set_up_picture(), then draw(), in that
 * order, because the surface and engine state they work on are shared outside the class. The
 * Ending from draw_with() decides whether run() fails, ends early or goes on to finish().
 */
#include "replay/drawing/picture_render.h"

#include "services/graphics.h"
#include "services/keys.h"
#include "services/picture_files.h"
#include "services/signals.h"
#include "replay/drawing/live_view.h"
#include "replay/drawing/render_backends.h"
#include "replay/images/sheet.h"

namespace gyro::replay {

LineOutcome PictureRender::run_for_sheet() {
  LineOutcome outcome;
  const auto run = headless_backends();
  // Declared after run, so it is destroyed first, while the backends it was given still exist.
  Installed installed{run->backends};
  set_up_picture(picture_.line);
  const Drawn drawn = draw(options_.passes, nullptr);
  if (drawn.ending == Ending::ended_early) outcome.result = ended_early(false);
  outcome.picture = sheet_picture(graphics_surface(), options_.reduction);
  // draw_with() fills settled_passes_ when no pass count was given; after an interrupted search it
  // is still 0.
  outcome.passes = options_.passes.value_or(settled_passes_);
  return outcome;
}

ToolResult PictureRender::run() {
  std::optional<std::uint64_t> passes = options_.passes;
  // Frames are spaced over all the passes, so their number is found first.
  if (!passes && options_.format == ImageFormat::gif) {
    // A GIF without a pass count is drawn twice: here to learn the count, then again into the
    // file.
    const std::optional<Settling> settling = settle_headless();
    if (!settling) return ended_by_signal();
    passes = settling->passes;
  }
  std::optional<FileReplacement> file;
  if (options_.format != ImageFormat::none) {
    // Before drawing, so that a file that cannot be written is told at once.
    Expected<FileReplacement> begun = FileReplacement::begin(picture_.output);
    if (!begun) return failure(begun.error());
    file.emplace(std::move(*begun));
  }
  const auto run = options_.window ? live_backends(environment_, options_) : headless_backends();
  // Set before drawing, because went_on() reads it through stopped_by_esc(); while it is null, an
  // early end never counts as Esc.
  window_ = run->window.get();
  Installed installed{run->backends};
  if (options_.window && !open_window(messages_, options_.terminal)) return {exit_status::failed, 0};
  set_up_picture(picture_.line);
  // For the name s saves the still picture under.
  const std::string line = format_summary_line(picture_.line);
  name_picture(line.substr(0, line.find('\n')));
  const Drawn drawn = draw(passes, file ? &*file : nullptr);
  if (drawn.ending == Ending::failed) return failure({drawn.reason});
  // Returns before finish(), so finish_file() is not called for a picture cut short.
  if (drawn.ending == Ending::ended_early) return ended_early(file.has_value());
  return finish(drawn, file);
}

ToolResult PictureRender::finish(const Drawn& drawn, std::optional<FileReplacement>& file) {
  if (file) {
    // A drawing stopped by Esc comes here too, so its file is finished with the passes drawn so
    // far.
    if (const Status finished = finish_file(*file, options_); !finished) return failure(finished.error());
  }
  const bool stopped = drawn.ending == Ending::stopped;
  // In the terminal, said once the picture has made way for the text.
  if (stopped && !options_.terminal) say_stopped(file ? &*file : nullptr);
  if (options_.window) {
    // Drawn to the end, the picture is as still as one stopped by Esc.
    note_drawing_stopped(stopped_at_);
    hold_until_esc();
  }
  if (options_.terminal) {
    closegraph();
    if (stopped) say_stopped(file ? &*file : nullptr);
  }
  for (const std::string& report : picture_reports()) messages_.say(report);
  // Asked again because a signal may have come during the hold, after the drawing itself ended
  // well.
  return pending_signal() != 0 ? ended_by_signal() : ToolResult{};
}

std::unique_ptr<ProgressBar> PictureRender::progress_bar(const std::string& what, std::uint64_t total) const {
  // Never over the picture in the terminal.
  const bool wanted = environment_.err_is_terminal && !options_.quiet && !options_.terminal;
  return std::make_unique<ProgressBar>(err_, wanted, "line " + std::to_string(picture_.line_number) + what, total,
                                       environment_.err_columns);
}

std::optional<Settling> PictureRender::settle_headless() {
  const auto run = headless_backends();
  Installed installed{run->backends};
  set_up_picture(picture_.line);
  // The total is the upper bound, 400,000,000 passes for four workers; the picture may settle well
  // before it.
  const auto bar = progress_bar(", finding the passes", settle_bound_for(workers()));
  ChunkedDrawing drawing{[&](std::uint64_t drawn) { bar->update(drawn); }, ChunkedDrawing::Count::by_chunk,
                         workers_.get()};
  const Settling settling = draw_until_settled(picture_.line, drawing);
  bar->finish();
  if (settling.interrupted) return std::nullopt;
  report_settling(messages_, settling);
  return settling;
}

bool PictureRender::stopped_by_esc() const {
  // Drawing ends early alike for Esc, a closed window or a signal; ruling out the last two leaves
  // Esc.
  return window_ != nullptr && !window_->closed() && pending_signal() == 0;
}

Drawn PictureRender::draw(std::optional<std::uint64_t> passes, FileReplacement* file) {
  const auto bar = progress_bar("", passes.value_or(settle_bound_for(workers())));
  // Exact counting also keeps the workers out of the drawing. If pass 70,000 reads Esc, it gives
  // 70,000, where chunks of 65,536 would give 131,072 and say_stopped() would name the wrong
  // count.
  const auto count = options_.window ? ChunkedDrawing::Count::exactly : ChunkedDrawing::Count::by_chunk;
  ChunkedDrawing drawing{[&](std::uint64_t drawn) { bar->update(drawn); }, count, workers_.get()};
  const Drawn drawn = draw_with(drawing, passes, file);
  bar->finish();
  stopped_at_ = drawing.drawn();
  return drawn;
}

Drawn PictureRender::draw_with(ChunkedDrawing& drawing, std::optional<std::uint64_t> passes, FileReplacement* file) {
  if (options_.format == ImageFormat::gif && file != nullptr) {
    // Dereferencing passes relies on run() having found the count for a GIF first; a sheet gives
    // no file and skips this branch.
    return draw_animation(*file, drawing, *passes, options_, [this](bool to_the_end) { return went_on(to_the_end); });
  }
  if (passes) return {went_on(drawing.draw_to(*passes)), {}};
  const Settling settling = draw_until_settled(picture_.line, drawing);
  if (settling.interrupted) return {went_on(false), {}};
  report_settling(messages_, settling);
  settled_passes_ = settling.passes;
  return {};
}

Ending PictureRender::went_on(bool drawn_to_the_end) const {
  if (drawn_to_the_end) return Ending::complete;
  return stopped_by_esc() ? Ending::stopped : Ending::ended_early;
}

void PictureRender::say_stopped(const FileReplacement* file) const {
  messages_.say("stopped by Esc at " + std::to_string(stopped_at_) + " passes" +
                (file != nullptr ? "; '" + file->target().string() + "' shows the picture as it stood" : "") +
                " (--passes " + std::to_string(stopped_at_) + " draws it again)");
}

ToolResult PictureRender::failure(const Failure& failure) const {
  messages_.say(failure.reason);
  return {exit_status::failed, 0};
}

ToolResult PictureRender::ended_early(bool file_wanted) const {
  // A signal comes first. Without one, an early end is a failure only when a file was wanted, as
  // after closing the window.
  if (pending_signal() != 0) return ended_by_signal();
  if (!file_wanted) return {};
  messages_.say("the drawing was ended before it was complete; no file was written");
  return {exit_status::failed, 0};
}

}  // namespace gyro::replay
