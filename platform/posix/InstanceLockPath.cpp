/*
 * Picks where the single-instance lock lives: a private runtime folder when one can be had,
 * otherwise the program's folder. PrivateRuntimeFolder tries $XDG_RUNTIME_DIR first, then a
 * per-uid folder under `tmp`. InstanceLockPath appends quorp.lock to whichever wins, and the
 * environment variant fills both from getenv and getuid.
 */
#include "platform/posix/InstanceLockPath.h"

#include "platform/posix/SafeFile.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace quorp::platform {

std::optional<std::filesystem::path> PrivateRuntimeFolder(const std::string& xdgRuntimeDir, uid_t uid,
                                                          bool create, const std::filesystem::path& tmp) {
    // An empty or relative value is skipped. The runtime folder is followed if it is a link, since
    // followLink is true here.
    if (!xdgRuntimeDir.empty() && xdgRuntimeDir.front() == '/' &&
        isFolderOfUserAlone(xdgRuntimeDir, uid, true))
        return std::filesystem::path(xdgRuntimeDir);
    const std::filesystem::path own = tmp / ("quorp-" + std::to_string(uid));
    // EEXIST is not a failure. A folder already there is judged by the check below, which refuses
    // a link or a folder another user made.
    if (create && ::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    if (!isFolderOfUserAlone(own, uid, false, S_IRWXG | S_IRWXO)) return std::nullopt;
    return own;
}

std::filesystem::path InstanceLockPath(const std::string& xdgRuntimeDir, uid_t uid,
                                       const std::filesystem::path& programFolder, bool create,
                                       const std::filesystem::path& tmp) {
    const auto folder = PrivateRuntimeFolder(xdgRuntimeDir, uid, create, tmp);
    return (folder ? *folder : programFolder) / "quorp.lock";
}

std::filesystem::path InstanceLockPathFromEnvironment(const std::filesystem::path& programFolder,
                                                      bool create) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return InstanceLockPath(runtime ? runtime : "", ::getuid(), programFolder, create);
}

} // namespace quorp::platform
