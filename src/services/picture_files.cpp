#include "services/picture_files.h"

#include "models/picture_name.h"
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

void noted(std::string title_note, std::string report) {
  note = std::move(title_note);
  reports.push_back(std::move(report));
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
  if (files == nullptr || picture_line.empty()) {
    noted("not saved: no place for files", "could not save the picture: no place for files");
    return;
  }
  for (unsigned copy = 1; copy <= most_copies; ++copy) {
    const std::string name = saved_picture_name(picture_line, passes, copy);
    const PictureFiles::Outcome outcome = files->create_png(name, graphics_surface());
    if (outcome.result == PictureFiles::Result::name_taken) continue;
    if (outcome.result == PictureFiles::Result::created) {
      noted("saved " + name, "saved " + name);
    } else {
      noted("not saved: " + outcome.reason, "could not save " + name + ": " + outcome.reason);
    }
    return;
  }
  noted("not saved: every name is taken",
        "could not save " + saved_picture_name(picture_line, passes) + ": every name up to -" +
            std::to_string(most_copies) + " is taken");
}

std::string still_picture_name(std::uint64_t passes) {
  return picture_line.empty() ? std::string{} : saved_picture_name(picture_line, passes);
}

const std::string& picture_note() { return note; }

const std::vector<std::string>& picture_reports() { return reports; }

}  // namespace gyro
