#pragma once
#include <filesystem>
#include <string>

namespace quorp::platform {

// The folder that holds the settings, phrases, error log, inbox and window list: the executable's own
// folder when it is an unpacked copy the user may write to, otherwise $XDG_DATA_HOME/quorp (by default
// ~/.local/share/quorp), created when missing. An installed program (one under /usr) never writes beside
// its executable, not even when run as root, who may write there.
struct ProgramFolderChoice {
    std::filesystem::path folder;
    bool besideProgram = false; // true when it is the executable's folder
};

// True for a folder of the installed system (/usr and everything under it).
bool isInstalledFolder(const std::filesystem::path& executableFolder);

ProgramFolderChoice chooseProgramFolder(const std::filesystem::path& executableFolder,
                                        const std::string& xdgDataHome, const std::string& home);

// The same, reading the environment of this process.
ProgramFolderChoice programFolderFromEnvironment(const std::filesystem::path& executableFolder);

} // namespace quorp::platform
