/*
 * Draws all the lines and gathers what they produce into separate files, a contact sheet or a
 * gallery. run sets up the sheet and gallery first, then render_lines calls render for each line
 * and passes its outcome to take. render is const and returns everything in the LineOutcome, since
 * it may run apart from this object; take alone puts outcomes into the shared sheet, gallery, bar
 * and status. The sheet is written and the gallery finished only after the last line, and only if
 * nothing has failed.
 */
#include "replay/jobs/lines_run.h"

#include <algorithm>
#include <sstream>

#include "replay/images/image_files.h"
#include "replay/messages.h"
#include "replay/images/output_file.h"
#include "replay/images/picture_outputs.h"
#include "replay/drawing/picture_render.h"
#include "services/signals.h"

namespace gyro::replay {
namespace {

int jobs_for(const Options& options, const Environment& environment) {
  // One window at a time: lines in the window are drawn one after another.
  if (options.window) return 1;
  // Without a positive job count it is one job per core, and still one when the core count is 0.
  return options.jobs > 0 ? options.jobs : std::max(environment.cores, 1);
}

}  // namespace

ToolResult LinesRun::run() {
  const int jobs = jobs_for(options_, environment_);
  // Several at once: one bar for the lines, none per line.
  parallel_ = jobs > 1 && pictures_.size() > 1;
  // Sheet and gallery must exist before the lines are drawn, because render looks at them to
  // decide whether to bring the picture back.
  if (options_.sheet_columns > 0) {
    if (const std::optional<ToolResult> refused = make_sheet()) return *refused;
  }
  if (!options_.gallery.empty()) {
    Expected<std::unique_ptr<Gallery>> begun = Gallery::begin(options_.gallery);
    if (!begun) {
      say_failure(begun.error().reason);
      return first_failure_;
    }
    gallery_ = std::move(*begun);
  }
  const bool wanted = environment_.err_is_terminal && !options_.quiet && parallel_;
  // Made even when it is not wanted, so that take can use it without a check.
  lines_bar_ = std::make_unique<ProgressBar>(*environment_.err, wanted, "drawing", pictures_.size(),
                                             environment_.err_columns, "lines");
  const int signal = render_lines(
      pictures_.size(), jobs, [&](std::size_t i) { return render(i); },
      [&](std::size_t i, LineOutcome& outcome) { take(i, outcome); });
  lines_bar_->finish();
  // After a signal neither the sheet is written nor the gallery finished.
  if (signal != 0) return {exit_status_of_signal(signal), signal};
  if (sheet_ && first_failure_.status == exit_status::ok) write_sheet();
  // write_sheet records its own failure in first_failure_, so a sheet that could not be written
  // also keeps the gallery from being finished.
  if (gallery_ && first_failure_.status == exit_status::ok) {
    if (const Status finished = gallery_->finish(environment_.web_page_places, *environment_.err); !finished)
      say_failure(finished.error().reason);
  }
  return first_failure_;
}

LineOutcome LinesRun::render(std::size_t index) const {
  std::ostringstream messages;
  Environment environment = environment_;
  // Changed in a copy, so that the bar for all the lines still sees the real terminal.
  if (parallel_) environment.err_is_terminal = false;
  // Lines drawn at once take a core each; a line alone, all the workers.
  PictureRender render{pictures_[index], options_, environment, parallel_ ? messages : *environment_.err,
                       parallel_ ? 1u : static_cast<unsigned>(jobs_for(options_, environment_))};
  // A sheet or gallery needs more than the status, so the outcome then comes from run_for_sheet;
  // otherwise the file is the product and only the result is kept.
  LineOutcome outcome = sheet_ || gallery_ ? render.run_for_sheet() : LineOutcome{render.run(), {}, {}};
  // Empty for a line drawn alone, whose messages went straight to the error stream.
  outcome.messages = messages.str();
  return outcome;
}

void LinesRun::take(std::size_t index, LineOutcome& outcome) {
  if (!outcome.messages.empty()) {
    // Clears the bar's row so that the messages do not run into it; the update at the end brings
    // the bar up to date again.
    lines_bar_->erase();
    *environment_.err << outcome.messages << std::flush;
  }
  if (first_failure_.status == exit_status::ok) first_failure_ = outcome.result;
  if (sheet_) sheet_->place(index, outcome.picture);
  if (gallery_ && outcome.result.status == exit_status::ok) {
    if (const Status added = gallery_->add(pictures_[index], outcome); !added) {
      lines_bar_->erase();
      say_failure(added.error().reason);
    }
  }
  lines_bar_->update(index + 1);
}

// Before any line is drawn.
std::optional<ToolResult> LinesRun::make_sheet() {
  const int reduction = options_.reduction;
  // Rounds up so that a partial block at the edge still gets a pixel: a side of 10 reduced by 4
  // gives (10 + 3) / 4 = 3.
  const int width = (Surface::width + reduction - 1) / reduction;
  const int height = (Surface::height + reduction - 1) / reduction;
  SheetSize size = sheet_size(pictures_.size(), options_.sheet_columns, width, height, options_.scale);
  if (options_.labels) {
    labels_ = make_labels(pictures_, options_, width, height);
    // Labels make the sheet taller, so their height has to be in before the size is checked.
    size.height = labels_->labelled_height(size.height);
  }
  if (const std::optional<std::string> problem = sheet_size_problem(size)) return bad_input(environment_, *problem);
  // The sheet itself is made without room for labels, which write_sheet adds afterwards. front()
  // needs at least one picture.
  sheet_ = std::make_unique<ContactSheet>(pictures_.size(), options_.sheet_columns, width, height, options_.scale,
                                          static_cast<std::uint8_t>(pictures_.front().line.bkcolor));
  return std::nullopt;
}

void LinesRun::say_failure(const std::string& text) {
  *environment_.err << tool_name << ": " << text << '\n';
  // The text is told in any case, but an earlier failure keeps its place as the run's status.
  if (first_failure_.status == exit_status::ok) first_failure_ = {exit_status::failed, 0};
}

void LinesRun::write_sheet() {
  const auto say = [&](const std::string& text) {
    *environment_.err << tool_name << ": " << text << '\n';
    // Needs no check for an earlier failure, as run gets here only while the status is ok.
    first_failure_ = {exit_status::failed, 0};
  };
  Expected<FileReplacement> file = FileReplacement::begin(options_.output);
  if (!file) return say(file.error().reason);
  const auto background = static_cast<std::uint8_t>(pictures_.front().line.bkcolor);
  const ColourGrid labelled = labels_ ? labels_->apply(sheet_->grid(), background) : ColourGrid{};
  // Enlargement is 1 because place has already applied the scale.
  const Status written = write_png(file->take_descriptor(), labels_ ? labelled : sheet_->grid(), standard_palette, 1);
  // Returning without commit lets the file's destructor remove the temporary file.
  if (!written) return say(cannot_write(*file, written.error()));
  if (const Status committed = file->commit(); !committed) say(committed.error().reason);
}

}  // namespace gyro::replay
