#pragma once
// The temporary files that new pictures are written to before they take
// their target's place: made beside the target, private and unguessable,
// then given the permissions the finished file should have. Those not yet
// renamed or removed are listed: an exit handler removes them, should a
// library end the process by exit() on its own, and a worker process tells
// its parent of each, so that the parent can remove them when it dies.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "replay/expected.h"

namespace gyro::replay {

// The fixed pattern of the temporary names, short so that any name the file
// system allows for the target also leaves room for it.
inline constexpr const char* temporary_pattern = ".gyro-XXXXXX";

struct TemporaryFile {
  std::filesystem::path path;
  int descriptor = -1;
};

// A new empty file in the directory, open for writing; the reason when the
// system refuses.
Expected<TemporaryFile> create_temporary_file(const std::filesystem::path& directory);

// An existing file's permissions are kept; a new file gets those any newly
// created file would (the umask's).
Status give_permissions(int descriptor, const std::filesystem::path& replaced);

void close_descriptor(int descriptor);

// The descriptor as a stream for writing, which then owns it; refused, the
// descriptor is closed.
Expected<std::FILE*> write_stream(int descriptor);

// The list of unfinished files, with the names the user gave for messages.
void note_unfinished(const std::filesystem::path& temporary, const std::filesystem::path& target);
// Renamed into place or removed.
void note_finished(const std::filesystem::path& temporary);

// Told of each temporary file as it is listed (exists) and as it goes.
using TemporaryFileWatcher = std::function<void(const std::string& temporary, bool exists)>;
void watch_temporary_files(TemporaryFileWatcher watcher);

}  // namespace gyro::replay
