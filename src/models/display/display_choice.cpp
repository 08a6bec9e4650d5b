/*
 * Turns the setting and the facts gathered about window and terminal into one kind of display. The
 * setting is read first and decides whether a window is tried and whether the terminal is queried;
 * the final choice then weighs the results. A kind named by hand skips the checks that the
 * automatic path makes.
 */
#include "models/display/display_choice.h"

#include <string_view>

namespace gyro {

DisplaySettingRead read_display_setting(const char* value) {
  if (value == nullptr || *value == '\0') return {};
  const std::string_view name{value};
  struct Named {
    std::string_view name;
    DisplaySetting setting;
  };
  constexpr Named settings[] = {{"window", DisplaySetting::window}, {"terminal", DisplaySetting::terminal},
                                {"kitty", DisplaySetting::kitty},   {"sixel", DisplaySetting::sixel},
                                {"cells", DisplaySetting::cells}};
  for (const Named& s : settings) {
    // The match is exact, case included. The word "automatic" is not in the table, so it too comes
    // back as unknown.
    if (s.name == name) return {s.setting, false};
  }
  return {DisplaySetting::automatic, true};
}

bool tries_window(DisplaySetting setting) {
  return setting == DisplaySetting::automatic || setting == DisplaySetting::window;
}

bool asks_terminal(DisplaySetting setting) {
  return setting == DisplaySetting::automatic || setting == DisplaySetting::terminal;
}

bool sends_query(const DisplayFacts& facts) {
  if (!facts.terminal) return false;
  // Only the two settings that leave the kind open respect a dumb terminal here; kitty and sixel
  // are queried regardless, cells not at all.
  if (asks_terminal(facts.setting)) return !facts.dumb;
  return facts.setting == DisplaySetting::kitty || facts.setting == DisplaySetting::sixel;
}

namespace {

DisplayKind best_terminal_kind(const DisplayFacts& facts) {
  // Without a query round there is nothing to go by, and cells need no answer.
  if (!facts.answers) return DisplayKind::cells;
  // A multiplexer answers the device attributes itself, so a 4 there means it
  // passes sixel on; the kitty query it never forwards, and a reply could
  // only come from a terminal that it would then draw over.
  if (facts.answers->kitty_graphics && !facts.multiplexer) return DisplayKind::kitty;
  if (facts.answers->sixel) return DisplayKind::sixel;
  return DisplayKind::cells;
}

}  // namespace

DisplayKind choose_display(const DisplayFacts& facts) {
  if (facts.window_opened && tries_window(facts.setting)) return DisplayKind::window;
  // A setting of window does not fall back to the terminal when no window opened.
  if (facts.setting == DisplaySetting::window || !facts.terminal) return DisplayKind::none;
  switch (facts.setting) {
    case DisplaySetting::kitty: return DisplayKind::kitty;
    case DisplaySetting::sixel: return DisplayKind::sixel;
    case DisplaySetting::cells: return DisplayKind::cells;
    default:
      // Tested after the kinds chosen by hand, so those still apply on a dumb terminal.
      if (facts.dumb) return DisplayKind::none;
      return best_terminal_kind(facts);
  }
}

bool dumb_terminal(const char* term) { return term != nullptr && std::string_view{term} == "dumb"; }

bool in_multiplexer(const char* term, const char* tmux, const char* sty) {
  // A variable that is set but empty counts as unset.
  if ((tmux != nullptr && *tmux != '\0') || (sty != nullptr && *sty != '\0')) return true;
  if (term == nullptr) return false;
  const std::string_view name{term};
  // Prefixes, so that variants such as "screen-256color" and "tmux-256color" match too.
  return name.starts_with("screen") || name.starts_with("tmux");
}

std::string no_terminal_display_reason(const DisplayFacts& facts) {
  if (facts.terminal && facts.dumb) return "the terminal (TERM=dumb) cannot show a picture";
  return "no terminal to show it in";
}

std::string_view display_kind_name(DisplayKind kind) {
  switch (kind) {
    case DisplayKind::window: return "window";
    case DisplayKind::kitty: return "kitty";
    case DisplayKind::sixel: return "sixel";
    case DisplayKind::cells: return "cells";
    case DisplayKind::none: return "none";
  }
  return "none";
}

}  // namespace gyro
