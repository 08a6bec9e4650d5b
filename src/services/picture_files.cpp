#include "services/picture_files.h"

#include "models/formatted.h"
#include "models/files/picture_name.h"
#include "services/graphics.h"
#include "services/installed_backends.h"
#include "services/service_state.h"

namespace gyro {
namespace {

// Names tried before giving up: far more copies than anyone saves.
constexpr unsigned most_copies = 1000;

std::string picture_line;
std::string note;
std::vector<std::string> reports;

// What a save did, for the title ("saved NAME", "not saved: WHY") and for
// the end; reason empty when the file was made.
void noted(const std::string& name, const std::string& reason) {
  const bool saved = reason.empty();
  note = saved ? formatted("saved %s", name.c_str()) : formatted("not saved: %s", reason.c_str());
  reports.push_back(saved ? note : formatted("could not save %s: %s", name.c_str(), reason.c_str()));
}

}  // namespace

void service_state::reset_picture_files() {
  picture_line.clear();
  note.clear();
  reports.clear();
}

void name_picture(std::string line) { picture_line = std::move(line); }

void save_still_picture(std::uint64_t passes) {
  PictureFiles* files = installed_backends().picture_files;
  const std::string first = saved_picture_name(picture_line, passes);
  if (files == nullptr || picture_line.empty()) return noted(first, "no place for files");
  for (unsigned copy = 1; copy <= most_copies; ++copy) {
    const std::string name = copy == 1 ? first : saved_picture_name(picture_line, passes, copy);
    const PictureFiles::Outcome outcome = files->create_png(name, graphics_surface());
    if (outcome.result == PictureFiles::Result::name_taken) continue;
    return noted(name, outcome.result == PictureFiles::Result::created ? std::string{} : outcome.reason);
  }
  noted(first, "every name up to -1000 is taken");
}

std::string still_picture_name(std::uint64_t passes) {
  return picture_line.empty() ? std::string{} : saved_picture_name(picture_line, passes);
}

const std::string& picture_note() { return note; }

const std::vector<std::string>& picture_reports() { return reports; }

}  // namespace gyro
