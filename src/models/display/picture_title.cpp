/*
 * Builds the status line from the pass count, with the title as that line behind the program's
 * name. While drawing, the note is ignored; once stopped, the tempo is.
 */
#include "models/display/picture_title.h"

namespace gyro {

std::string picture_status(std::uint64_t passes, bool stopped, Tempo tempo, std::string_view note) {
  const std::string count = with_thousands(passes);
  if (!stopped) return count + " passes \u2014 " + tempo_text(tempo) + " (\u2212/+) \u2014 Esc stops";
  const std::string what_s_did = note.empty() ? std::string{"s saves"} : std::string{note};
  return "stopped at " + count + " passes \u2014 " + what_s_did + " \u2014 Esc closes";
}

std::string picture_title(std::uint64_t passes, bool stopped, Tempo tempo, std::string_view note) {
  return "GYROGLYPHICON \u2014 " + picture_status(passes, stopped, tempo, note);
}

}  // namespace gyro
