#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorp::platform {

// Replaces `path` with `content` so that a crash at any moment leaves either the old or the new file:
// the bytes go to a temporary file in the same folder, are flushed to disk, and the temporary file is
// renamed over the target. Returns false (and leaves the old file) when any step fails.
//
// The temporary file is named "<target>.tmp-<process id>-<random number>", so that one left behind by a
// process killed in the middle of a save can be told from a save in progress (removeStaleTemporaries).
// The new file takes the permissions of the one it replaces, or with FileMode::FromUmask those of any new
// file (0666 less the umask). A folder, pipe, device or socket in the target's place is never replaced.
enum class FileMode { KeepExisting, FromUmask };
bool writeFileAtomically(const std::filesystem::path& path, std::string_view content,
                         FileMode mode = FileMode::KeepExisting);

// Replaces `to` with a copy of the regular file `from` in the same way, reading `from` piece by piece.
// Returns false (and leaves `to` as it was) when `from` cannot be read or `to` cannot be written.
bool copyFileAtomically(const std::filesystem::path& from, const std::filesystem::path& to);

// Removes from `folder` (not its subfolders) the temporary files that saves of processes no longer running
// left behind, recognised by their name; everything else stays, and so do the temporaries of running
// processes. Those named with this process's own id count as left behind too (a process that ended
// earlier had the same id), so call it while this process is not saving anything, at start-up.
// Returns how many were removed.
int removeStaleTemporaries(const std::filesystem::path& folder);

// Reads a whole file as bytes, at most maxBytes of it; nothing when it cannot be opened or read, or is not a
// regular file (openForReading).
std::optional<std::string> readFileBytes(const std::filesystem::path& path,
                                         std::size_t maxBytes = std::size_t(-1));

} // namespace quorp::platform
