#include "platform/posix/XdgAutostart.h"

#include "platform/posix/AtomicFile.h"
#include "platform/posix/SafeFile.h"

#include <cstdlib>
#include <system_error>

namespace quorp::platform {

std::filesystem::path autostartFileFor(const std::string& xdgConfigHome, const std::string& home) {
    // A relative XDG_CONFIG_HOME is invalid and is ignored.
    std::filesystem::path base;
    if (!xdgConfigHome.empty() && xdgConfigHome.front() == '/')
        base = xdgConfigHome;
    else if (!home.empty() && home.front() == '/')
        base = std::filesystem::path(home) / ".config";
    else
        return {};
    return base / "autostart" / "quorp.desktop";
}

std::string desktopExecArgument(std::string_view argument) {
    // First the quoting of the Exec key, then the escapes of any string value over the result.
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        quoted += c;
    }
    quoted += '"';
    std::string value;
    for (const char c : quoted) {
        switch (c) {
        case '\\':
            value += "\\\\";
            break;
        case '\n':
            value += "\\n";
            break;
        case '\r':
            value += "\\r";
            break;
        case '\t':
            value += "\\t";
            break;
        case '%':
            value += "%%";
            break;
        default:
            value += c;
        }
    }
    return value;
}

std::string desktopExecLine(std::string_view programPath) {
    // A "%" is written "%%" in Exec, and launchers undo that before they start the program; but GLib's first
    // checks that the program exists, taking the path as written, with "%%", and ignores an entry whose
    // program it cannot find. So such a path, and one with "=" (which may not stand in the program's name),
    // is handed to /bin/sh as an argument, whose "%%" every launcher turns back into "%".
    if (programPath.find_first_of("%=") == std::string_view::npos) return desktopExecArgument(programPath);
    return "/bin/sh -c " + desktopExecArgument("exec \"$0\"") + " " + desktopExecArgument(programPath);
}

std::string autostartEntryFor(std::string_view programPath) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quorp\n"
           "Comment=A talking cartoon head that lives in the tray\n"
           "Exec=" +
           desktopExecLine(programPath) +
           "\n"
           "Icon=quorp\n"
           "Terminal=false\n"
           "StartupNotify=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

XdgAutostart XdgAutostart::fromEnvironment() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    return XdgAutostart(autostartFileFor(xdg ? xdg : "", home ? home : ""));
}

bool XdgAutostart::enable(const std::string& programPath) {
    if (file_.empty()) return false;
    createPrivateFolders(file_.parent_path());
    return writeFileAtomically(file_, autostartEntryFor(programPath));
}

bool XdgAutostart::disable() {
    if (file_.empty()) return true;
    std::error_code error;
    std::filesystem::remove(file_, error);
    return !isEnabled();
}

bool XdgAutostart::isEnabled() const {
    std::error_code error;
    return !file_.empty() &&
           std::filesystem::symlink_status(file_, error).type() != std::filesystem::file_type::not_found &&
           !error;
}

} // namespace quorp::platform
