#pragma once
#include "platform/SessionAutostart.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace quorp::platform {

// Where the desktop session looks for the program's start-up entry:
// $XDG_CONFIG_HOME/autostart/quorp.desktop, with ~/.config for a missing or relative XDG_CONFIG_HOME.
// Empty when neither gives an absolute folder.
std::filesystem::path autostartFileFor(const std::string& xdgConfigHome, const std::string& home);

// One argument of a desktop entry's Exec key, as the launchers of the desktops read it back: in double
// quotes, with ", `, $ and \ escaped by a backslash, then every backslash doubled once more (the escape of
// string values), "%" doubled (not a field code), and line breaks and tabs written as \n, \r and \t.
std::string desktopExecArgument(std::string_view argument);

// The Exec value that starts `programPath`: the path as one argument, or, where the path holds "%" or "=",
// the path as the argument of `/bin/sh -c 'exec "$0"'`, since GLib's launcher would not start it otherwise.
std::string desktopExecLine(std::string_view programPath);

// The whole desktop entry that starts `programPath` with the session.
std::string autostartEntryFor(std::string_view programPath);

// The start-up entry as an XDG autostart file, written atomically and removed when cleared.
class XdgAutostart final : public SessionAutostart {
public:
    explicit XdgAutostart(std::filesystem::path entryFile) : file_(std::move(entryFile)) {}
    // The entry file named by this process's environment.
    static XdgAutostart fromEnvironment();

    bool isAvailable() const override { return !file_.empty(); }
    bool enable(const std::string& programPath) override;
    bool disable() override;
    bool isEnabled() const override;
    const std::filesystem::path& file() const { return file_; }

private:
    std::filesystem::path file_;
};

} // namespace quorp::platform
