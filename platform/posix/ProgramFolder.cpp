#include "platform/posix/ProgramFolder.h"

#include <cstdlib>
#include <unistd.h>

namespace quorp::platform {

bool isInstalledFolder(const std::filesystem::path& executableFolder) {
    const std::filesystem::path folder = executableFolder.lexically_normal();
    auto part = folder.begin();
    return folder.is_absolute() && part != folder.end() && ++part != folder.end() && *part == "usr";
}

ProgramFolderChoice chooseProgramFolder(const std::filesystem::path& executableFolder,
                                        const std::string& xdgDataHome, const std::string& home) {
    if (!executableFolder.empty() && !isInstalledFolder(executableFolder) &&
        ::access(executableFolder.c_str(), W_OK | X_OK) == 0)
        return {executableFolder, true};

    // XDG: a relative XDG_DATA_HOME is invalid and must be ignored.
    std::filesystem::path base;
    if (!xdgDataHome.empty() && xdgDataHome.front() == '/')
        base = xdgDataHome;
    else
        base = std::filesystem::path(home.empty() ? "/tmp" : home) / ".local" / "share";
    std::filesystem::path folder = base / "quorp";
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return {folder, false};
}

ProgramFolderChoice programFolderFromEnvironment(const std::filesystem::path& executableFolder) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    return chooseProgramFolder(executableFolder, xdg ? xdg : "", home ? home : "");
}

} // namespace quorp::platform
