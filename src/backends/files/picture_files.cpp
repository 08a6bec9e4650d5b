// Each picture is written whole into a file that has no name yet, and only
// then given its name: a failure (a full disk, a read-only directory)
// leaves nothing behind, and a link never replaces a file that has the
// name already.
#include "backends/files/picture_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/files/indexed_png.h"

namespace gyro {
namespace {

using Outcome = PictureFiles::Outcome;
using Result = PictureFiles::Result;

Outcome failed(int error) { return {Result::failed, std::strerror(error)}; }

// The written file under its name, or name_taken.
Outcome named(int linked) {
  if (linked == 0) return {Result::created, {}};
  if (errno == EEXIST) return {Result::name_taken, {}};
  return failed(errno);
}

// The PNG written through a descriptor of its own, which the writer
// closes; the file stays open here for its naming.
std::optional<std::string> write_png_to(int fd, const Surface& surface) {
  const int copy = dup(fd);
  if (copy < 0) return std::strerror(errno);
  return write_indexed_png(copy, surface, 1);
}

// Linux: a file with no name in the directory, named by linking it.
std::optional<Outcome> save_unnamed(const std::string& name, const Surface& surface) {
  const int fd = open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd < 0) {
    // The file system cannot hold a file without a name: the other way.
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL) return std::nullopt;
    return failed(errno);
  }
  Outcome outcome;
  if (const std::optional<std::string> failure = write_png_to(fd, surface)) {
    outcome = {Result::failed, *failure};
  } else {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    outcome = named(linkat(AT_FDCWD, path.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW));
  }
  close(fd);
  return outcome;
}

// Elsewhere: a hidden temporary name beside it, linked to the name, then
// removed.
Outcome save_through_temporary(const std::string& name, const Surface& surface) {
  std::string temporary = ".gyroglyphicon-XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return failed(errno);
  // As a file created with the user's umask, not mkstemp's 0600.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  Outcome outcome;
  if (const std::optional<std::string> failure = write_png_to(fd, surface)) {
    outcome = {Result::failed, *failure};
  } else {
    outcome = named(link(temporary.c_str(), name.c_str()));
  }
  close(fd);
  unlink(temporary.c_str());
  return outcome;
}

class CurrentDirectoryFiles final : public PictureFiles {
 public:
  Outcome create_png(const std::string& name, const Surface& surface) override {
    if (const std::optional<Outcome> outcome = save_unnamed(name, surface)) return *outcome;
    return save_through_temporary(name, surface);
  }
};

}  // namespace

std::unique_ptr<PictureFiles> make_picture_files() { return std::make_unique<CurrentDirectoryFiles>(); }

}  // namespace gyro
