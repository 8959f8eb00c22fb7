/*
 * Reads the display-related environment and decides which Qt platform plugin to request. It forces
 * xcb only in a Wayland session that also has an X server.
 */
#include "platform/posix/QtPlatformChoice.h"

#include <cstdlib>

namespace quorp::platform {

bool IsWaylandSession(const DisplaySession& session) {
    return !session.waylandDisplay.empty() || session.sessionType == "wayland";
}

std::string QtPlatformFor(const DisplaySession& session) {
    // A QT_QPA_PLATFORM that is already set wins, and without $DISPLAY there is no X server to
    // fall back on.
    if (!session.qtPlatform.empty() || session.display.empty()) return {};
    return IsWaylandSession(session) ? "xcb" : "";
}

DisplaySession DisplaySessionFromEnvironment() {
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value != nullptr ? value : "");
    };
    return {variable("QT_QPA_PLATFORM"), variable("DISPLAY"), variable("WAYLAND_DISPLAY"),
            variable("XDG_SESSION_TYPE")};
}

} // namespace quorp::platform
