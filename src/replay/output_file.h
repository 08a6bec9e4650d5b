#pragma once
// A file replaced only once its new contents are complete: they are written
// to a temporary file beside it, which is then renamed over it. Until then
// an existing file stays as it was, whatever happens to the render.
#include <filesystem>
#include <optional>
#include <string>

namespace gyro::replay {

class FileReplacement {
 public:
  // Creates the temporary file in the target's directory; nothing when it
  // cannot be created, with the reason in error.
  static std::optional<FileReplacement> begin(const std::filesystem::path& target, std::string& error);

  FileReplacement(FileReplacement&& other) noexcept;
  FileReplacement& operator=(FileReplacement&&) = delete;
  FileReplacement(const FileReplacement&) = delete;
  ~FileReplacement();

  // The temporary file's descriptor, for a writer that takes it over and
  // closes it.
  int take_descriptor();
  // Puts the finished file in the target's place; false, with the reason,
  // when the rename fails.
  bool commit(std::string& error);

 private:
  FileReplacement(std::filesystem::path target, std::filesystem::path temporary, int descriptor)
      : target_(std::move(target)), temporary_(std::move(temporary)), descriptor_(descriptor) {}

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  int descriptor_ = -1;
  bool done_ = false;
};

}  // namespace gyro::replay
