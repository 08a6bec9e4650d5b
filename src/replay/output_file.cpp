#include "replay/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "replay/tool.h"

namespace gyro::replay {
namespace {

// The temporary files not yet renamed or removed, with the names the user
// gave. Normally each goes with its FileReplacement; a library that calls
// exit() on its own (Xlib, when the X server goes away) skips those
// destructors, so an exit handler removes what is left and says why.
struct Unfinished {
  std::string temporary;
  std::string target;
  bool operator<(const Unfinished& other) const { return temporary < other.temporary; }
};

std::set<Unfinished>& unfinished_files();

void remove_unfinished_files() {
  for (const Unfinished& file : unfinished_files()) {
    std::fprintf(stderr, "%s: ended before '%s' was complete (lost the window's display?); no file was written\n",
                 tool_name, file.target.c_str());
    std::remove(file.temporary.c_str());
  }
  unfinished_files().clear();
}

std::set<Unfinished>& unfinished_files() {
  // Constructed before the handler is registered, so destroyed after it ran.
  static std::set<Unfinished> files;
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(remove_unfinished_files); });
  return files;
}

std::string reason(int error) { return std::strerror(error); }

// The file a write to the path lands in: symbolic links followed, as far as
// they go (a dangling one names the file to create).
Expected<std::filesystem::path> followed(const std::filesystem::path& target) {
  constexpr int most_links = 40;
  std::filesystem::path path = target;
  for (int links = 0; links < most_links; ++links) {
    std::error_code failure;
    if (!std::filesystem::is_symlink(path, failure)) return path;
    const std::filesystem::path link = std::filesystem::read_symlink(path, failure);
    if (failure) return Failure{"cannot write '" + target.string() + "': " + failure.message()};
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return Failure{"cannot write '" + target.string() + "': " + reason(ELOOP)};
}

// mkstemp makes the file private: an existing file's permissions are kept,
// a new file gets those any newly created file would.
bool give_permissions(int descriptor, const std::filesystem::path& replaced) {
  struct stat old {};
  if (stat(replaced.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return fchmod(descriptor, old.st_mode & 07777) == 0;
  const mode_t mask = umask(0);
  umask(mask);
  return fchmod(descriptor, 0666 & ~mask) == 0;
}

}  // namespace

FileReplacement::FileReplacement(std::filesystem::path target, std::filesystem::path replaced,
                                 std::filesystem::path temporary, int descriptor)
    : target_(std::move(target)),
      replaced_(std::move(replaced)),
      temporary_(std::move(temporary)),
      descriptor_(descriptor) {
  unfinished_files().insert({temporary_.string(), target_.string()});
}

Expected<FileReplacement> FileReplacement::begin(const std::filesystem::path& target) {
  const Expected<std::filesystem::path> replaced = followed(target);
  if (!replaced) return replaced.error();
  // Beside the file replaced, so that the rename stays within one file system.
  const std::filesystem::path directory = replaced->has_parent_path() ? replaced->parent_path() : ".";
  std::string name = (directory / temporary_pattern).string();
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return Failure{"cannot write '" + target.string() + "': " + reason(errno)};
  FileReplacement replacement{target, *replaced, name, descriptor};
  if (!give_permissions(descriptor, *replaced)) {
    return Failure{"cannot set the permissions of '" + target.string() + "': " + reason(errno)};
  }
  return replacement;
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)),
      replaced_(std::move(other.replaced_)),
      temporary_(std::move(other.temporary_)),
      descriptor_(other.descriptor_),
      done_(other.done_) {
  other.descriptor_ = -1;
  other.done_ = true;
}

FileReplacement::~FileReplacement() {
  if (descriptor_ >= 0) close(descriptor_);
  if (done_) return;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
  unfinished_files().erase({temporary_.string(), {}});
}

int FileReplacement::take_descriptor() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return descriptor;
}

Status FileReplacement::commit() {
  std::error_code failure;
  std::filesystem::rename(temporary_, replaced_, failure);
  if (failure) return Failure{"cannot replace '" + target_.string() + "': " + failure.message()};
  done_ = true;
  unfinished_files().erase({temporary_.string(), {}});
  return done();
}

}  // namespace gyro::replay
