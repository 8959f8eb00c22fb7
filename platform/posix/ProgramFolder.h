#pragma once
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace quorp::platform {

// The folder that holds the settings, phrases, error log, inbox and window list: the executable's own
// folder when it is an unpacked copy in a folder of the user's that nobody else may write to, otherwise
// $XDG_DATA_HOME/quorp (by default ~/.local/share/quorp), created when missing. An installed program (one
// under /usr) never writes beside its executable, not even when run as root, who may write there.
struct ProgramFolderChoice {
    std::filesystem::path folder; // empty when there is none: no home folder is known
    bool besideProgram = false;   // true when it is the executable's folder
};

// True for a folder of the installed system (/usr and everything under it).
bool isInstalledFolder(const std::filesystem::path& executableFolder);

// What decides the folder besides the executable's folder.
struct FolderSources {
    std::string xdgDataHome; // used when absolute
    std::string home;        // $HOME, used when absolute
    std::string accountHome; // the home folder of the account in the password database, used without $HOME
    uid_t user = 0;          // whose folders count as the user's own
};

// The executable's folder is used only when it is a folder of `user`'s that neither its group nor others
// may write to (a world-writable folder such as /tmp, sticky or not, is never adopted), and the user may
// write to it. The data folder's missing folders are created with mode 0700; it is used only when it
// belongs to the user (when its group or others may write to it, that permission is taken away). Never a
// folder under /tmp for want of a home: without $HOME the account's home is used, and without that, none.
ProgramFolderChoice chooseProgramFolder(const std::filesystem::path& executableFolder,
                                        const FolderSources& sources);

// The same for this process's user, with the account's home from the password database.
ProgramFolderChoice chooseProgramFolder(const std::filesystem::path& executableFolder,
                                        const std::string& xdgDataHome, const std::string& home);

// The home folder of `uid` in the password database; empty when there is none.
std::string accountHomeOf(uid_t uid);

// The same, reading the environment of this process.
ProgramFolderChoice programFolderFromEnvironment(const std::filesystem::path& executableFolder);

} // namespace quorp::platform
