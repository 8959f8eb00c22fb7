#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorp::platform {

// Replaces `path` with `content` so that a crash at any moment leaves either the old or the new file:
// the bytes go to a temporary file in the same folder, are flushed to disk, and the temporary file is
// renamed over the target. Returns false (and leaves the old file) when any step fails.
bool writeFileAtomically(const std::filesystem::path& path, std::string_view content);

// Reads a whole file as bytes, at most maxBytes of it; nothing when it cannot be opened or read.
std::optional<std::string> readFileBytes(const std::filesystem::path& path,
                                         std::size_t maxBytes = std::size_t(-1));

} // namespace quorp::platform
