#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace quorp::platform {

// Where the running program keeps its single-instance lock, which also tells quorp-say that it runs:
// $XDG_RUNTIME_DIR/quorp.lock when that folder is set and writable, otherwise /tmp/quorp-<uid>.lock.
// The lock file's first line holds the process id of the running copy.
std::filesystem::path InstanceLockPath(const std::string& xdgRuntimeDir, uid_t uid);

// The same, reading the environment and the user of this process.
std::filesystem::path InstanceLockPathFromEnvironment();

} // namespace quorp::platform
