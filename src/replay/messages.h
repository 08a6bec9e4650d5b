#pragma once
// What the tool says and the status it ends with. Every message is one line
// on standard error that names the tool, and the line it is about when it is
// about one.
#include <ostream>
#include <string>

#include "replay/expected.h"
#include "replay/drawing/render.h"
#include "replay/tool.h"

namespace gyro::replay {

// One-line messages about one summary line.
class Messages {
 public:
  Messages(std::ostream& err, int line_number) : err_(err), line_number_(line_number) {}
  void say(const std::string& text) const;

 private:
  std::ostream& err_;
  int line_number_;
};

// How a drawing that ran until its picture stopped changing ended.
void report_settling(const Messages& messages, const Settling& settling);

// A bad option or summary line, told before anything is drawn.
ToolResult bad_input(const Environment& environment, const std::string& message);

// Help or version on standard output, which may be full or closed.
ToolResult print_answer(const Environment& environment, const std::string& text);

// The run ended by the signal now pending.
ToolResult ended_by_signal();

}  // namespace gyro::replay
