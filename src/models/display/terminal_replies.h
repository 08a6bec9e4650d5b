#pragma once
// The one question put to the terminal before the picture is shown there,
// and the reading of its answers. Pure: the terminal display writes the
// query, reads the bytes and keeps the time.
#include <optional>
#include <string>
#include <string_view>

#include "models/display/display_choice.h"

namespace gyro {

// The kitty graphics query (a 1 x 1 image, only asked about), the text
// area's size in pixels, and the primary device attributes, which every
// terminal answers and always last: their answer ends the round. tmux and
// screen, which would take the kitty query for a title, are not asked it.
inline constexpr std::string_view kitty_query = "\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
inline constexpr std::string_view size_and_attributes_query = "\x1b[14t\x1b[c";

struct PixelSize {
  int width = 0;
  int height = 0;
};

// Splits what the terminal sends during the round into its answers and
// everything else (keys typed meanwhile), which goes back to the keys as it
// came.
class ReplyScanner {
 public:
  void feed(std::string_view bytes);
  // The device attributes came: nothing more is waited for.
  bool finished() const { return finished_; }
  TerminalAnswers answers() const {
    TerminalAnswers answers = answers_;
    answers.answered = finished_;
    return answers;
  }
  std::optional<PixelSize> text_area() const { return text_area_; }
  // The bytes that were no answer, taken once.
  std::string take_other_bytes();

 private:
  enum class State { ground, escape, csi, string, string_escape };
  void byte(unsigned char b);
  void end_csi(unsigned char final_byte);
  void end_string();

  State state_ = State::ground;
  // The sequence so far, from its ESC.
  std::string sequence_;
  std::string other_;
  TerminalAnswers answers_;
  std::optional<PixelSize> text_area_;
  bool finished_ = false;
};

}  // namespace gyro
