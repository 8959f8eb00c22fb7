/*
 * Decides the folder for the program's data files. That is the executable's own folder when it is
 * private, writable and not installed; otherwise it is quorp under a data base taken from
 * $XDG_DATA_HOME, $HOME or the account's home. The FolderSources overload does the work, and the
 * other two fill its sources from the effective user, the password database and the environment.
 */
#include "platform/posix/ProgramFolder.h"

#include "platform/posix/SafeFile.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace quorp::platform {

namespace {

bool isAbsolute(const std::string& path) {
    return !path.empty() && path.front() == '/';
}

} // namespace

bool isInstalledFolder(const std::filesystem::path& executableFolder) {
    const std::filesystem::path folder = executableFolder.lexically_normal();
    auto part = folder.begin();
    // For example, /usr/bin normalises to the parts "/", "usr" and "bin", so its second part is
    // "usr". A relative path, or "/" alone, never counts as installed.
    return folder.is_absolute() && part != folder.end() && ++part != folder.end() && *part == "usr";
}

std::string accountHomeOf(uid_t uid) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf returns -1 when the size has no fixed limit, and 16384 bytes is used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr)
        return {};
    return found->pw_dir;
}

ProgramFolderChoice chooseProgramFolder(const std::filesystem::path& executableFolder,
                                        const FolderSources& sources) {
    // Besides ownership and mode, the write and search check keeps a folder the user may not write
    // to from being chosen.
    if (!executableFolder.empty() && !isInstalledFolder(executableFolder) &&
        isFolderOfUserAlone(executableFolder, sources.user, true) &&
        ::access(executableFolder.c_str(), W_OK | X_OK) == 0)
        return {executableFolder, true};

    // XDG: a relative XDG_DATA_HOME is invalid and must be ignored; so is a relative HOME.
    std::filesystem::path base;
    if (isAbsolute(sources.xdgDataHome))
        base = sources.xdgDataHome;
    else if (isAbsolute(sources.home))
        base = std::filesystem::path(sources.home) / ".local" / "share";
    else if (isAbsolute(sources.accountHome))
        base = std::filesystem::path(sources.accountHome) / ".local" / "share";
    else
        return {};
    const std::filesystem::path folder = base / "quorp";
    // Its result is not checked here; the stat calls below decide whether the folder is used.
    createPrivateFolders(folder);
    struct stat found {};
    // Only a folder of the user's loses group and other write. Masking with 07777 keeps the
    // permission and special bits and drops the file-type bits.
    if (::stat(folder.c_str(), &found) == 0 && S_ISDIR(found.st_mode) && found.st_uid == sources.user &&
        (found.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        ::chmod(folder.c_str(), found.st_mode & 07777 & ~mode_t(S_IWGRP | S_IWOTH));
    // A folder that is not the user's (another user made it first) is not used: its files are not theirs.
    if (::stat(folder.c_str(), &found) == 0 && (!S_ISDIR(found.st_mode) || found.st_uid != sources.user))
        return {};
    return {folder, false};
}

ProgramFolderChoice chooseProgramFolder(const std::filesystem::path& executableFolder,
                                        const std::string& xdgDataHome, const std::string& home) {
    const uid_t user = ::geteuid();
    // The password database is asked only when it is needed.
    const std::string account = isAbsolute(xdgDataHome) || isAbsolute(home) ? "" : accountHomeOf(user);
    return chooseProgramFolder(executableFolder, {xdgDataHome, home, account, user});
}

ProgramFolderChoice programFolderFromEnvironment(const std::filesystem::path& executableFolder) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    return chooseProgramFolder(executableFolder, xdg ? xdg : "", home ? home : "");
}

} // namespace quorp::platform
