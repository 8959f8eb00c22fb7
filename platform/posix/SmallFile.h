#pragma once
#include <cstddef>
#include <filesystem>
#include <string>

namespace quorp::platform {

// Reads at most maxBytes of a file into `content`, replacing what it held (its memory is kept for the next
// read, so a file read over and over costs no allocation). False when the file cannot be opened or read.
// For small files read often: plain system calls, no stream set-up.
bool readSmallFile(const std::filesystem::path& path, std::string& content, std::size_t maxBytes);

} // namespace quorp::platform
