#pragma once
#include <filesystem>
#include <string>

namespace quorp::platform {

// The folder that holds the settings, phrases, error log, inbox and window list: the executable's own
// folder when the user may write there (an unpacked copy), otherwise $XDG_DATA_HOME/quorp (by default
// ~/.local/share/quorp), created when missing.
struct ProgramFolderChoice {
    std::filesystem::path folder;
    bool besideProgram = false; // true when it is the executable's folder
};

ProgramFolderChoice chooseProgramFolder(const std::filesystem::path& executableFolder,
                                        const std::string& xdgDataHome, const std::string& home);

// The same, reading the environment of this process.
ProgramFolderChoice programFolderFromEnvironment(const std::filesystem::path& executableFolder);

} // namespace quorp::platform
