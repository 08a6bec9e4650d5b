#include "replay/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace gyro::replay {
namespace {

// mkstemp makes the file private; the finished file gets the permissions
// any newly created file would.
void give_usual_permissions(int descriptor) {
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(descriptor, 0666 & ~mask);
}

}  // namespace

std::optional<FileReplacement> FileReplacement::begin(const std::filesystem::path& target, std::string& error) {
  // Beside the target, so that the rename stays within one file system.
  const std::filesystem::path directory = target.has_parent_path() ? target.parent_path() : ".";
  std::string name = (directory / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> writable(name.begin(), name.end());
  writable.push_back('\0');
  const int descriptor = mkstemp(writable.data());
  if (descriptor < 0) {
    error = "cannot create a file in " + directory.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  give_usual_permissions(descriptor);
  return FileReplacement{target, std::filesystem::path{writable.data()}, descriptor};
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      descriptor_(other.descriptor_),
      done_(other.done_) {
  other.descriptor_ = -1;
  other.done_ = true;
}

FileReplacement::~FileReplacement() {
  if (descriptor_ >= 0) close(descriptor_);
  if (!done_) {
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
  }
}

int FileReplacement::take_descriptor() {
  const int descriptor = descriptor_;
  descriptor_ = -1;
  return descriptor;
}

bool FileReplacement::commit(std::string& error) {
  std::error_code failure;
  std::filesystem::rename(temporary_, target_, failure);
  if (failure) {
    error = "cannot replace " + target_.string() + ": " + failure.message();
    return false;
  }
  done_ = true;
  return true;
}

}  // namespace gyro::replay
