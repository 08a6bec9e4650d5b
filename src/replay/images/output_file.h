#pragma once
// A file replaced only once its new contents are complete: they are written
// to a temporary file beside it, which is then renamed over it. Until then
// an existing file stays as it was, whatever happens to the render.
//
// The new file keeps the old one's permissions, and a symbolic link is
// followed: the file it points to is the one replaced, the link stays. A
// file with other hard links gets a new inode: the other names keep the old
// contents.
#include <filesystem>
#include <string>

#include "replay/expected.h"

namespace gyro::replay {

class FileReplacement {
 public:
  // Creates the temporary file in the directory of the file to replace.
  static Expected<FileReplacement> begin(const std::filesystem::path& target);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  FileReplacement(const FileReplacement&) = delete;
  ~FileReplacement();

  // The temporary file's descriptor, for a writer that takes it over and
  // closes it.
  int take_descriptor();
  // Puts the finished file in the target's place.
  Status commit();
  // The name the user gave, for messages.
  const std::filesystem::path& target() const { return target_; }

 private:
  FileReplacement(std::filesystem::path target, std::filesystem::path replaced, std::filesystem::path temporary,
                  int descriptor);

  std::filesystem::path target_;
  // The file the rename replaces: the target, its symbolic links followed.
  std::filesystem::path replaced_;
  std::filesystem::path temporary_;
  int descriptor_ = -1;
  bool done_ = false;
};

}  // namespace gyro::replay
