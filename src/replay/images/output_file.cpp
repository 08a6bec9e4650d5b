/*
 * Gets new contents into a file by writing them to a temporary file and renaming that over the old
 * one. begin resolves the links, creates the temporary file and sets its permissions; the caller
 * then takes the descriptor, writes through it and calls commit. Until commit succeeds the object
 * owns the temporary file and its destructor removes it, so a caller that meets an error need only
 * return.
 */
#include "replay/images/output_file.h"

#include <cerrno>
#include <cstring>

#include "replay/images/temporary_files.h"

namespace gyro::replay {
namespace {

std::string reason(int error) { return std::strerror(error); }

// The file a write to the path lands in: symbolic links followed, as far as
// they go (a dangling one names the file to create).
Expected<std::filesystem::path> followed(const std::filesystem::path& target) {
  // Ends a cycle: links a -> b -> a would be followed for ever. A chain of 39 links still
  // resolves; one of 40 uses up the loop and is reported as ELOOP.
  constexpr int most_links = 40;
  std::filesystem::path path = target;
  for (int links = 0; links < most_links; ++links) {
    std::error_code failure;
    // A path that does not exist, or cannot be examined, counts as no link and is returned as it
    // stands.
    if (!std::filesystem::is_symlink(path, failure)) return path;
    const std::filesystem::path link = std::filesystem::read_symlink(path, failure);
    if (failure) return Failure{"cannot write '" + target.string() + "': " + failure.message()};
    // A relative link counts from the directory that holds it: /a/b pointing to c/d gives /a/c/d.
    path = link.is_absolute() ? link : path.parent_path() / link;
  }
  return Failure{"cannot write '" + target.string() + "': " + reason(ELOOP)};
}

}  // namespace

FileReplacement::FileReplacement(std::filesystem::path target, std::filesystem::path replaced,
                                 std::filesystem::path temporary, int descriptor)
    : target_(std::move(target)),
      replaced_(std::move(replaced)),
      temporary_(std::move(temporary)),
      descriptor_(descriptor) {
  // Reads the members, since the parameters have been moved from by now.
  note_unfinished(temporary_, target_);
}

Expected<FileReplacement> FileReplacement::begin(const std::filesystem::path& target) {
  const Expected<std::filesystem::path> replaced = followed(target);
  if (!replaced) return replaced.error();
  // Beside the file replaced, so that the rename stays within one file system.
  const std::filesystem::path directory = replaced->has_parent_path() ? replaced->parent_path() : ".";
  Expected<TemporaryFile> temporary = create_temporary_file(directory);
  if (!temporary) return Failure{"cannot write '" + target.string() + "': " + temporary.error().reason};
  // From here the object owns file and descriptor, so the failure return below closes the one and
  // removes the other.
  FileReplacement replacement{target, *replaced, temporary->path, temporary->descriptor};
  if (const Status given = give_permissions(temporary->descriptor, *replaced); !given) {
    return Failure{"cannot set the permissions of '" + target.string() + "': " + given.error().reason};
  }
  return replacement;
}

FileReplacement::FileReplacement(FileReplacement&& other) noexcept
    : target_(std::move(other.target_)),
      replaced_(std::move(other.replaced_)),
      temporary_(std::move(other.temporary_)),
      descriptor_(other.descriptor_),
      done_(other.done_) {
  // These two values leave the moved-from object's destructor nothing to close or remove.
  other.descriptor_ = -1;
  other.done_ = true;
}

FileReplacement::~FileReplacement() {
  if (descriptor_ >= 0) close_descriptor(descriptor_);
  if (done_) return;
  std::error_code ignored;
  std::filesystem::remove(temporary_, ignored);
  note_finished(temporary_);
}

int FileReplacement::take_descriptor() {
  const int descriptor = descriptor_;
  // The destructor must not close a descriptor that now belongs to the writer. A second call gets
  // -1.
  descriptor_ = -1;
  return descriptor;
}

Status FileReplacement::commit() {
  std::error_code failure;
  std::filesystem::rename(temporary_, replaced_, failure);
  if (failure) return Failure{"cannot replace '" + target_.string() + "': " + failure.message()};
  // Set only after the rename: when that fails, the destructor still removes the temporary file.
  done_ = true;
  note_finished(temporary_);
  return done();
}

}  // namespace gyro::replay
