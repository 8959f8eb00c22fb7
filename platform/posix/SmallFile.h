#pragma once
#include "platform/posix/SafeFile.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace quorp::platform {

// Reads at most maxBytes of a file into `content`, replacing what it held (its memory is kept for the next
// read, so a file read over and over costs no allocation). False when the file cannot be opened or read, or
// is not a regular file (openForReading); `refusal`, when given, then tells why (FileRefusal::Failed for a
// read error). For small files read often: plain system calls, no stream set-up.
bool readSmallFile(const std::filesystem::path& path, std::string& content, std::size_t maxBytes,
                   FileRefusal* refusal = nullptr);

} // namespace quorp::platform
