#include "replay/images/temporary_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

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

TemporaryFileWatcher& watcher() {
  static TemporaryFileWatcher watching;
  return watching;
}

}  // namespace

Expected<TemporaryFile> create_temporary_file(const std::filesystem::path& directory) {
  std::string name = (directory / temporary_pattern).string();
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return Failure{std::strerror(errno)};
  return TemporaryFile{name, descriptor};
}

// mkstemp makes the file private.
Status give_permissions(int descriptor, const std::filesystem::path& replaced) {
  struct stat old {};
  mode_t mode = 0;
  if (stat(replaced.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    mode = old.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  if (fchmod(descriptor, mode) != 0) return Failure{std::strerror(errno)};
  return done();
}

void close_descriptor(int descriptor) { close(descriptor); }

Expected<std::FILE*> write_stream(int descriptor) {
  std::FILE* stream = fdopen(descriptor, "wb");
  if (stream != nullptr) return stream;
  const int error = errno;
  close(descriptor);
  return Failure{std::strerror(error)};
}

void note_unfinished(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  unfinished_files().insert({temporary.string(), target.string()});
  if (watcher()) watcher()(temporary.string(), true);
}

void note_finished(const std::filesystem::path& temporary) {
  unfinished_files().erase({temporary.string(), {}});
  if (watcher()) watcher()(temporary.string(), false);
}

void watch_temporary_files(TemporaryFileWatcher watching) { watcher() = std::move(watching); }

}  // namespace gyro::replay
