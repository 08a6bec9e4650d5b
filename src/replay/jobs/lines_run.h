#pragma once
// All the lines read, drawn one after another or several at once (-j), each
// into its file or all onto one contact sheet; the first line that did not
// end well, in input order, gives the status.
#include <memory>
#include <optional>
#include <vector>

#include "replay/images/gallery.h"
#include "replay/images/labels.h"
#include "replay/lines/line_reader.h"
#include "replay/jobs/parallel.h"
#include "replay/progress.h"
#include "replay/images/sheet.h"
#include "replay/tool.h"

namespace gyro::replay {

class LinesRun {
 public:
  LinesRun(const Options& options, const Environment& environment, const std::vector<Picture>& pictures)
      : options_(options), environment_(environment), pictures_(pictures) {}

  ToolResult run();

 private:
  LineOutcome render(std::size_t index) const;
  void take(std::size_t index, LineOutcome& outcome);
  // Nothing, or the sheet's size that cannot be written, told.
  std::optional<ToolResult> make_sheet();
  void write_sheet();
  void say_failure(const std::string& text);

  const Options& options_;
  const Environment& environment_;
  const std::vector<Picture>& pictures_;
  bool parallel_ = false;
  std::unique_ptr<ContactSheet> sheet_;
  std::unique_ptr<SheetLabels> labels_;
  std::unique_ptr<Gallery> gallery_;
  std::unique_ptr<ProgressBar> lines_bar_;
  // The outcome of the first line that did not end well, in input order.
  ToolResult first_failure_;
};

}  // namespace gyro::replay
