#include "platform/posix/InstanceLockPath.h"

#include <cstdlib>
#include <unistd.h>

namespace quorp::platform {

std::filesystem::path InstanceLockPath(const std::string& xdgRuntimeDir, uid_t uid) {
    if (!xdgRuntimeDir.empty() && ::access(xdgRuntimeDir.c_str(), W_OK) == 0)
        return std::filesystem::path(xdgRuntimeDir) / "quorp.lock";
    return "/tmp/quorp-" + std::to_string(uid) + ".lock";
}

std::filesystem::path InstanceLockPathFromEnvironment() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    return InstanceLockPath(runtime ? runtime : "", ::getuid());
}

} // namespace quorp::platform
