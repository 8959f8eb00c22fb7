#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <sys/types.h>

namespace quorp::platform {

// A folder for this user's runtime files into which no other user can put anything:
// - $XDG_RUNTIME_DIR, when it is a folder of the user's that no other user may write to;
// - otherwise <tmp>/quorp-<uid>, created with mode 0700 when missing (only with `create`), and used only
//   when it is a folder (not a link) that belongs to the user and grants nobody else any access.
// Nothing when neither is: another user took <tmp>/quorp-<uid> first, or it is missing and not created.
std::optional<std::filesystem::path> PrivateRuntimeFolder(const std::string& xdgRuntimeDir, uid_t uid,
                                                          bool create,
                                                          const std::filesystem::path& tmp = "/tmp");

// Where the running program keeps its single-instance lock, which also tells quorp-say that it runs:
// quorp.lock in the private runtime folder (the program creates that folder, quorp-say only looks), or else
// in the program's folder. The lock file's first line holds the process id of the running copy.
std::filesystem::path InstanceLockPath(const std::string& xdgRuntimeDir, uid_t uid,
                                       const std::filesystem::path& programFolder, bool create,
                                       const std::filesystem::path& tmp = "/tmp");

// The same, reading the environment and the user of this process.
std::filesystem::path InstanceLockPathFromEnvironment(const std::filesystem::path& programFolder,
                                                      bool create);

} // namespace quorp::platform
