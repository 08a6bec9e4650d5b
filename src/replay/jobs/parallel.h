#pragma once
// Lines rendered several at once, each in a process of its own (the engine
// draws one picture per process), their outcomes handed on in input order:
// what the user sees does not depend on how many ran at once.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "models/reduce.h"
#include "replay/tool.h"

namespace gyro::replay {

// What the render of one line leaves for the tool to report.
struct LineOutcome {
  ToolResult result;
  // Its messages on standard error, each line ended, in the order said.
  std::string messages;
  // For a contact sheet: its picture, as standard colour numbers.
  ColourGrid picture;
  // The passes that picture shows: those asked for, or those after which it
  // stopped changing.
  std::uint64_t passes = 0;
};

using RenderLine = std::function<LineOutcome(std::size_t index)>;
using TakeOutcome = std::function<void(std::size_t index, LineOutcome& outcome)>;

// Renders lines 0 to count - 1, at most `workers` at once (1: here, one
// after another) and hands each outcome to take, in index order. Returns
// the signal that ended it early, or 0.
int render_lines(std::size_t count, int workers, const RenderLine& render, const TakeOutcome& take);

// Renders them here, one after another, until a signal ends one.
int render_here(std::size_t count, const RenderLine& render, const TakeOutcome& take);

// Outcomes that arrive in any order, handed on in index order.
class OutcomesInOrder {
 public:
  explicit OutcomesInOrder(const TakeOutcome& take) : take_(take) {}
  void keep(std::size_t index, LineOutcome outcome) { waiting_.emplace(index, std::move(outcome)); }
  const LineOutcome& kept(std::size_t index) const { return waiting_.at(index); }
  // Hands on every kept outcome whose turn it is.
  void hand_on();
  std::size_t handed_on() const { return next_; }

 private:
  const TakeOutcome& take_;
  // Outcomes that came before those of earlier lines.
  std::map<std::size_t, LineOutcome> waiting_;
  std::size_t next_ = 0;
};

}  // namespace gyro::replay
